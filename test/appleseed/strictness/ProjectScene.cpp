// needs renderer/modeling/scene/scene.h: the project header only declares the scene.
#include "renderer/modeling/project/project.h"

#include <cstddef>

size_t assembly_count(const renderer::Project& project)
{
    return project.get_scene()->assemblies().size();
}
