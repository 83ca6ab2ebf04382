/*
 * Implements an object instance that refers to its object by name and carries its own transform
 * and two dictionaries from slot to material name, one for each side. The constructor copies all
 * of these into Impl, so the caller's arguments need not outlive the call. Afterwards the
 * dictionaries can be changed through the assign, unassign and clear methods, or directly through
 * the non-const getters.
 */
#include "renderer/modeling/scene/objectinstance.h"

#include "renderer/utility/paramarray.h"

#include <string>

namespace renderer
{

struct ObjectInstance::Impl
{
    std::string m_object_name;
    foundation::Transformd m_transform;
    foundation::StringDictionary m_front_material_mappings;
    foundation::StringDictionary m_back_material_mappings;
};

foundation::UniqueID ObjectInstance::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

// A null object_name becomes an empty string, since a std::string cannot be built from a null
// pointer.
ObjectInstance::ObjectInstance(const char* name, const ParamArray& params, const char* object_name,
                               const foundation::Transformd& transform,
                               const foundation::StringDictionary& front_material_mappings,
                               const foundation::StringDictionary& back_material_mappings)
    : Entity(get_class_uid(), params),
      impl(new Impl{object_name ? object_name : "", transform, front_material_mappings,
                    back_material_mappings})
{
    set_name(name);
}

ObjectInstance::~ObjectInstance()
{
    delete impl;
}

void ObjectInstance::release()
{
    delete this;
}

const char* ObjectInstance::get_object_name() const
{
    return impl->m_object_name.c_str();
}

const foundation::Transformd& ObjectInstance::get_transform() const
{
    return impl->m_transform;
}

// The side is tested as a set of bits, and the two tests are independent: a value with both
// FrontSide and BackSide set inserts the same slot and name into both dictionaries, and one with
// neither bit changes nothing.
void ObjectInstance::assign_material(const char* slot, const Side side, const char* name)
{
    if (side & FrontSide)
        impl->m_front_material_mappings.insert(slot, name);
    if (side & BackSide)
        impl->m_back_material_mappings.insert(slot, name);
}

// Makes the same bit tests as assign_material(), so removing a slot with FrontSide alone leaves
// its back mapping in place.
void ObjectInstance::unassign_material(const char* slot, const Side side)
{
    if (side & FrontSide)
        impl->m_front_material_mappings.remove(slot);
    if (side & BackSide)
        impl->m_back_material_mappings.remove(slot);
}

void ObjectInstance::clear_front_materials()
{
    impl->m_front_material_mappings.clear();
}

void ObjectInstance::clear_back_materials()
{
    impl->m_back_material_mappings.clear();
}

// This is the live dictionary, not a copy: edits made through it change the instance without
// passing the side tests.
foundation::StringDictionary& ObjectInstance::get_front_material_mappings()
{
    return impl->m_front_material_mappings;
}

foundation::StringDictionary& ObjectInstance::get_back_material_mappings()
{
    return impl->m_back_material_mappings;
}

const foundation::StringDictionary& ObjectInstance::get_front_material_mappings() const
{
    return impl->m_front_material_mappings;
}

const foundation::StringDictionary& ObjectInstance::get_back_material_mappings() const
{
    return impl->m_back_material_mappings;
}

foundation::auto_release_ptr<ObjectInstance>
ObjectInstanceFactory::create(const char* name, const ParamArray& params, const char* object_name,
                              const foundation::Transformd& transform,
                              const foundation::StringDictionary& front_material_mappings,
                              const foundation::StringDictionary& back_material_mappings)
{
    return foundation::auto_release_ptr<ObjectInstance>(new ObjectInstance(
        name, params, object_name, transform, front_material_mappings, back_material_mappings));
}

} // namespace renderer
