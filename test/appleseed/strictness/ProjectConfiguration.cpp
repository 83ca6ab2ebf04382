// needs renderer/modeling/project/configuration.h: the configuration container only declares
// the configurations it holds.
#include "renderer/modeling/project/project.h"

bool has_base(const renderer::Project& project)
{
    return project.configurations().get_by_name("final")->get_base() != nullptr;
}
