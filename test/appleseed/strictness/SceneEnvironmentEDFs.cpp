// needs renderer/modeling/environmentedf/environmentedf.h: the scene's containers only
// forward-declare the environment EDFs they hold.
#include "renderer/api/scene.h"

const char* first_sky_model(const renderer::Scene& scene)
{
    return scene.environment_edfs().get_by_index(0)->get_model();
}
