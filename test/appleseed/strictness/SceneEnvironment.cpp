// needs renderer/modeling/environment/environment.h: the scene only forward-declares its
// environment.
#include "renderer/api/scene.h"

const char* environment_model(const renderer::Scene& scene)
{
    return scene.get_environment()->get_model();
}
