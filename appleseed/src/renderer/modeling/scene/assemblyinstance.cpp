/*
 * Implements an assembly instance that holds the assembly's name, not a pointer to it, and a
 * transform sequence that starts out default-constructed and is filled in by callers through
 * transform_sequence().
 */
#include "renderer/modeling/scene/assemblyinstance.h"

#include "renderer/utility/paramarray.h"

#include <string>

namespace renderer
{

struct AssemblyInstance::Impl
{
    std::string m_assembly_name;
    TransformSequence m_transform_sequence;
};

foundation::UniqueID AssemblyInstance::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

// A null assembly_name is stored as an empty string, because building a std::string from a null
// pointer is undefined.
AssemblyInstance::AssemblyInstance(const char* name, const ParamArray& params,
                                   const char* assembly_name)
    : Entity(get_class_uid(), params),
      impl(new Impl{assembly_name ? assembly_name : "", TransformSequence()})
{
    set_name(name);
}

AssemblyInstance::~AssemblyInstance()
{
    delete impl;
}

void AssemblyInstance::release()
{
    delete this;
}

// The pointer refers to the string stored in Impl, so it must not be used after the instance is
// released.
const char* AssemblyInstance::get_assembly_name() const
{
    return impl->m_assembly_name.c_str();
}

TransformSequence& AssemblyInstance::transform_sequence()
{
    return impl->m_transform_sequence;
}

const TransformSequence& AssemblyInstance::transform_sequence() const
{
    return impl->m_transform_sequence;
}

foundation::auto_release_ptr<AssemblyInstance>
AssemblyInstanceFactory::create(const char* name, const ParamArray& params,
                                const char* assembly_name)
{
    return foundation::auto_release_ptr<AssemblyInstance>(
        new AssemblyInstance(name, params, assembly_name));
}

} // namespace renderer
