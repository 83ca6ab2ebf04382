/*
 * Implements a group that adds materials, lights, objects and object instances to the containers
 * it inherits from BaseGroup. The added containers live in a heap-allocated Impl and are created
 * with the assembly as their parent entity. The factory allocates an assembly with new and hands
 * it over in an auto_release_ptr, and release() ends its life.
 */
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/iassemblyfactory.h"

#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/objectinstance.h"

namespace renderer
{

namespace
{

const char* const GenericAssemblyModel = "generic_assembly";

} // namespace

struct Assembly::Impl
{
    explicit Impl(Entity* parent)
        : m_materials(parent), m_lights(parent), m_objects(parent), m_object_instances(parent)
    {
    }

    MaterialContainer m_materials;
    LightContainer m_lights;
    ObjectContainer m_objects;
    ObjectInstanceContainer m_object_instances;
};

foundation::UniqueID Assembly::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Assembly::Assembly(const char* name, const ParamArray& params)
    : Entity(get_class_uid(), params), BaseGroup(this), impl(new Impl(this))
{
    set_name(name);
}

// Runs before the BaseGroup destructor, so the containers held here go while the inherited ones
// still exist. Impl's members die in reverse declaration order, object instances first and
// materials last, as in clear().
Assembly::~Assembly()
{
    delete impl;
}

void Assembly::release()
{
    delete this;
}

const char* Assembly::get_model() const
{
    return GenericAssemblyModel;
}

MaterialContainer& Assembly::materials() const
{
    return impl->m_materials;
}

LightContainer& Assembly::lights() const
{
    return impl->m_lights;
}

ObjectContainer& Assembly::objects() const
{
    return impl->m_objects;
}

ObjectInstanceContainer& Assembly::object_instances() const
{
    return impl->m_object_instances;
}

void Assembly::clear()
{
    impl->m_object_instances.clear();
    impl->m_objects.clear();
    impl->m_lights.clear();
    impl->m_materials.clear();
    // The qualified call empties the inherited containers; an unqualified clear() would call this
    // method again without end.
    BaseGroup::clear();
}

void AssemblyFactory::release()
{
    delete this;
}

const char* AssemblyFactory::get_model() const
{
    return GenericAssemblyModel;
}

foundation::auto_release_ptr<Assembly> AssemblyFactory::create(const char* name,
                                                               const ParamArray& params) const
{
    return foundation::auto_release_ptr<Assembly>(new Assembly(name, params));
}

} // namespace renderer
