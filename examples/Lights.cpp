/*
 * Turns a model's lights into toolkit shaders, converts those into renderer lights and prints what
 * came out. Lights::convert drives it all: it gathers pairs of shader and light first, from the
 * model or, when it has none, from the example's point light and sun, then converts and reports
 * them in one loop. The example's sky goes into the scene before that loop, because the sun's
 * shader refers to it by name. The reports read the renderer's entities and not the shaders, so
 * they show the result of the conversion.
 */
#include "Lights.h"

#include "VornAppleseed/EnvironmentAlgo.h"
#include "VornAppleseed/LightAlgo.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/Shader.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/utility.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{

// A model's light as the shader a back-end would meet.
VornScene::ShaderPtr shaderOf(const ModelLoader::Light& light)
{
    // Starts as a point light, so the Point case needs no renaming and the other two replace the
    // name.
    VornScene::ShaderPtr shader = new VornScene::Shader("point_light", "light");
    VornScene::Shader::Parameters& parameters = shader->parameters();
    switch (light.kind)
    {
    case ModelLoader::Light::Kind::Point:
        parameters["intensity"] = new Vorn::Color3fData(light.colour);
        break;
    case ModelLoader::Light::Kind::Spot:
        shader->setName("spot_light");
        parameters["intensity"] = new Vorn::Color3fData(light.colour);
        // The loader has already turned the angles from radians into degrees.
        parameters["inner_angle"] = new Vorn::FloatData(light.innerConeDegrees);
        parameters["outer_angle"] = new Vorn::FloatData(light.outerConeDegrees);
        break;
    case ModelLoader::Light::Kind::Directional:
        shader->setName("directional_light");
        parameters["irradiance"] = new Vorn::Color3fData(light.colour);
        break;
    }
    return shader;
}

// The example's own light, for a model without any: warm, above the model.
ModelLoader::Light examplesLight(const ModelLoader::Model& model)
{
    const Imath::Box3f bound = ModelLoader::bound(model);
    ModelLoader::Light light;
    light.name = "key";
    light.colour = Imath::Color3f(1.0f, 0.9f, 0.8f);
    // An empty bound has no usable centre or size, so the light then keeps its default transform.
    if (!bound.isEmpty())
    {
        const Imath::V3f centre = bound.center();
        // Half the bound's diagonal above its top: a bound from (0, 0, 0) to (2, 3, 6) has a
        // diagonal of 7, which puts the light at (1, 6.5, 3).
        light.lightToWorld.setTranslation(
            Imath::V3f(centre.x, bound.max.y + 0.5f * bound.size().length(), centre.z));
    }
    return light;
}

// Four significant digits, and no sign or digits of rounding noise on a zero.
std::string number(double value)
{
    std::ostringstream text;
    // The test also catches negative zero, which would print as "-0". 1234.56 gives 1235, and
    // 0.00004 gives 0.
    text << std::setprecision(4) << (std::fabs(value) < 5e-5 ? 0.0 : value);
    return text.str();
}

std::string vector(double x, double y, double z)
{
    return "(" + number(x) + ", " + number(y) + ", " + number(z) + ")";
}

void printParameters(const renderer::ParamArray& params)
{
    for (const auto& item : params.strings())
    {
        std::cout << "    " << item.key() << " = \"" << item.value() << "\"\n";
    }
}

// The light's model, where it sits and where it shines (the -Z axis of its transform), as its
// model has them, and its parameters.
void report(const renderer::Light& light)
{
    const std::string model = light.get_model();
    // Column-vector convention: the translation is the fourth column and the Z axis the third,
    // where an Imath matrix has them as rows.
    const foundation::Matrix4d& m = light.get_transform().get_local_to_parent();
    const renderer::ParamArray& params = light.get_parameters();
    // Exclusions, not a list of known models: a spot light passes both tests, and so would a model
    // not named here.
    const bool sits = model != "directional_light" && model != "sun_light";
    const bool shines = model != "point_light" && model != "max_omni_light";
    std::cout << "  light \"" << light.get_name() << "\": " << model;
    if (sits)
    {
        std::cout << " at " << vector(m(0, 3), m(1, 3), m(2, 3)) << (shines ? "," : "");
    }
    // A bound sun takes its direction from the sky, so its own transform would mislead here.
    if (shines && params.strings().exist("environment_edf"))
    {
        std::cout << " shining from the sky it is bound to";
    }
    else if (shines)
    {
        std::cout << " shining along " << vector(-m(0, 2), -m(1, 2), -m(2, 2));
    }
    std::cout << "\n";
    printParameters(params);
}

} // namespace

void Lights::convert(const std::string& fileName, const ModelLoader::Model& model,
                     renderer::Scene& scene, renderer::LightContainer& lights)
{
    const ModelLoader::Lights fileLights = ModelLoader::loadLights(fileName);
    // Also true when the file's lights were all skipped; the line printed then gives both facts.
    const bool examplesLights = fileLights.lights.empty();
    std::cout << "Lights: ";
    if (examplesLights)
    {
        std::cout << "none in the model, so the example's point light and a sun with a Hosek sky";
    }
    else
    {
        std::cout << fileLights.lights.size() << " of the model";
    }
    if (fileLights.skipped > 0)
    {
        std::cout << " (" << fileLights.skipped << " ambient or area light"
                  << (fileLights.skipped == 1 ? "" : "s") << " skipped)";
    }
    std::cout << "\n";

    // The shader holds neither name nor transform, so its light travels with it to the conversion.
    std::vector<std::pair<VornScene::ShaderPtr, ModelLoader::Light>> shaders;
    for (const ModelLoader::Light& light : fileLights.lights)
    {
        shaders.emplace_back(shaderOf(light), light);
    }
    // Stays null when the model has lights of its own, which ends the method before the
    // environment's report.
    const renderer::EnvironmentEDF* edf = nullptr;
    if (examplesLights)
    {
        const ModelLoader::Light light = examplesLight(model);
        VornScene::ShaderPtr shader = shaderOf(light);
        shader->parameters()["intensity_multiplier"] = new Vorn::FloatData(kIntensityMultiplier);
        shaders.emplace_back(shader, light);

        // The sky before the sun: the sun is bound to it by the name it really got.
        VornScene::ShaderPtr sky = new VornScene::Shader("hosek_environment_edf", "environment");
        sky->parameters()["sun_theta"] = new Vorn::FloatData(kSunTheta);
        sky->parameters()["sun_phi"] = new Vorn::FloatData(kSunPhi);
        sky->parameters()["turbidity"] = new Vorn::FloatData(3.0f);
        sky->parameters()["ground_albedo"] = new Vorn::FloatData(0.3f);
        edf = VornAppleseed::EnvironmentAlgo::convert(sky.get(), "sky", Imath::M44f(), scene);

        // Carries just a name and the default transform; the sun's shader is built by hand,
        // without shaderOf.
        ModelLoader::Light sunLight;
        sunLight.name = "sun";
        VornScene::ShaderPtr sun = new VornScene::Shader("sun_light", "as:light");
        sun->parameters()["environment_edf"] = new Vorn::StringData(edf->get_name());
        sun->parameters()["radiance_multiplier"] = new Vorn::FloatData(2.0f);
        shaders.emplace_back(sun, sunLight);
    }

    for (const auto& [shader, light] : shaders)
    {
        // The container takes ownership, so the light is reported through the index it got there.
        // An exception here leaves the lights already inserted in place.
        const size_t index = lights.insert(
            foundation::auto_release_ptr<renderer::Light>(VornAppleseed::LightAlgo::convert(
                shader.get(), light.name, light.lightToWorld, scene.colors())));
        report(*lights.get_by_index(index));
    }

    if (edf == nullptr)
    {
        return;
    }
    // Reached only after the sky's conversion, which has to have given the scene its environment
    // and environment shader.
    const renderer::Environment* environment = scene.get_environment();
    const renderer::EnvironmentShader* environmentShader =
        environment->get_uncached_environment_shader();
    std::cout << "  environment \"" << environment->get_name() << "\": environment EDF \""
              << edf->get_name() << "\" (" << edf->get_model() << "), environment shader \""
              << environmentShader->get_name() << "\" (" << environmentShader->get_model() << ")\n";
    printParameters(edf->get_parameters());
}
