// compiles alone: appleseed's object instance header brings in the transforms and the string
// dictionaries of its material mappings.
#include "renderer/modeling/scene/objectinstance.h"

foundation::auto_release_ptr<renderer::ObjectInstance> instance_of(const char* object)
{
    return renderer::ObjectInstanceFactory::create(
        "instance", renderer::ParamArray(), object, foundation::Transformd::identity(),
        foundation::StringDictionary().insert("default", "material"));
}
