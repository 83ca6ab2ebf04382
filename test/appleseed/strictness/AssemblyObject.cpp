// needs renderer/modeling/object/object.h: the containers only declare the objects they hold.
#include "renderer/modeling/scene/assembly.h"

const char* model_of(const renderer::Assembly& assembly)
{
    return assembly.objects().get_by_name("object")->get_model();
}
