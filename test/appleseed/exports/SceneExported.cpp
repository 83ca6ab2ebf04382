// links: a program using what appleseed exports of lights, environments and scenes: the factories,
// the entities' members, the scene's containers and the dictionary arrays of the metadata.
#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/light.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

// Sets up a scene with a sky EDF, a shader and an environment, plus a sun light kept outside the
// scene, and returns 0 when the lookups and metadata agree.
int main()
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->environment_edfs().insert(
        renderer::HosekEnvironmentEDFFactory().create("sky", renderer::ParamArray()));
    scene->environment_shaders().insert(renderer::EDFEnvironmentShaderFactory().create(
        "sky_shader", renderer::ParamArray().insert("environment_edf", "sky")));
    // The environment and the EDF can both be called "sky", because the EDF is looked up in its
    // own container. No shader is named, and none is asked for below.
    scene->set_environment(renderer::EnvironmentFactory::create(
        "sky", renderer::ParamArray().insert("environment_edf", "sky")));
    foundation::auto_release_ptr<renderer::Light> light =
        renderer::SunLightFactory().create("sun", renderer::ParamArray());
    light->set_transform(foundation::Transformd::identity());
    const foundation::DictionaryArray inputs = renderer::SpotLightFactory().get_input_metadata();
    // The light was created without parameters, so 1.0 is its default importance multiplier. The
    // environment's two inputs are the EDF and the shader.
    const bool sound =
        scene->get_environment()->get_uncached_environment_edf() ==
            scene->environment_edfs().get_by_name("sky") &&
        inputs.size() > 0 && light->get_uncached_importance_multiplier() == 1.0f &&
        renderer::EnvironmentFactory::get_input_metadata().size() == 2 &&
        renderer::BackgroundEnvironmentShaderFactory().get_model_metadata().strings().size() > 0;
    return sound ? 0 : 1;
}
