/*
 * Builds an appleseed environment from a toolkit shader and makes it the scene's own. The shader's
 * name picks one of the built-in EDF models, its parameters are read against that model's
 * metadata, and the resulting EDF goes into the scene. Colours, textures and an environment shader
 * follow, tied together by name, so the EDF has to be inserted first: its final name is the stem
 * of all the others.
 */
#include "VornAppleseed/EnvironmentAlgo.h"

#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/EntityAlgo.h"
#include "VornAppleseed/TextureAlgo.h"
#include "VornAppleseed/TransformAlgo.h"

#include "ModelInputs.h"

#include "VornScene/Shader.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

#include <Imath/ImathMatrix.h>

#include <string>

namespace
{

const VornAppleseed::ModelInputs::Family EnvironmentFamily = {
    "Environment", "environment", "an environment", "EnvironmentAlgo::convert", true};

} // namespace

renderer::EnvironmentEDF* VornAppleseed::EnvironmentAlgo::convert(
    const VornScene::Shader* environment, const std::string& name,
    const Imath::Matrix44<float>& transform, renderer::Scene& scene)
{
    // Comes before the first use of `environment` through its pointer.
    ModelInputs::refuseShader(environment, name, EnvironmentFamily);

    // appleseed's built-in models; the factories hold nothing, so they are made for each call.
    const renderer::ConstantEnvironmentEDFFactory constant;
    const renderer::ConstantHemisphereEnvironmentEDFFactory constantHemisphere;
    const renderer::GradientEnvironmentEDFFactory gradient;
    const renderer::HosekEnvironmentEDFFactory hosek;
    const renderer::LatLongMapEnvironmentEDFFactory latLongMap;
    const renderer::MirrorBallMapEnvironmentEDFFactory mirrorBallMap;
    const renderer::OSLEnvironmentEDFFactory osl;
    const renderer::PreethamEnvironmentEDFFactory preetham;
    // These point at the locals above, so `factory` is good for this call only.
    const renderer::IEnvironmentEDFFactory* const factories[] = {
        &constant,   &constantHemisphere, &gradient, &hosek,
        &latLongMap, &mirrorBallMap,      &osl,      &preetham};
    const renderer::IEnvironmentEDFFactory& factory =
        ModelInputs::findFactory(factories, environment->getName(), EnvironmentFamily);

    // The scene is still untouched here: an exception up to this point leaves it as it was.
    ModelInputs::Inputs inputs = ModelInputs::read(*environment, name, factory.get_model(),
                                                   factory.get_input_metadata(), EnvironmentFamily);

    foundation::auto_release_ptr<renderer::EnvironmentEDF> created =
        factory.create(name.c_str(), inputs.params);
    TransformAlgo::makeTransformSequence(transform, created->transform_sequence());
    // Taken before the insertion hands `created` over. The scene then owns the EDF, and the caller
    // gets a pointer it must not release.
    renderer::EnvironmentEDF* const edf = created.get();
    const std::string edfName =
        EntityAlgo::insertEntityWithUniqueName(scene.environment_edfs(), created, name);

    // Colours and maps are named after the EDF as it was really named.
    renderer::ParamArray& params = edf->get_parameters();
    for (const auto& [input, colour] : inputs.colours)
    {
        // With an EDF inserted as "sky1", the input "radiance" asks for a colour called
        // "sky1_radiance". The parameter is set to the name that comes back, in case it differs.
        const std::string text =
            ColorAlgo::createColorEntity(scene.colors(), colour, edfName + "_" + input).first;
        params.insert(input.c_str(), text.c_str());
    }
    for (const auto& [input, fileName] : inputs.files)
    {
        // The input refers to the texture instance, not to the file. The search paths are empty,
        // so `fileName` is passed on with no directories to look in.
        const std::string instance = TextureAlgo::createTextureEntity(
            scene.textures(), scene.texture_instances(), foundation::SearchPaths(),
            edfName + "_" + input, fileName);
        params.insert(input.c_str(), instance.c_str());
    }

    const std::string shaderName = EntityAlgo::insertEntityWithUniqueName(
        scene.environment_shaders(),
        renderer::EDFEnvironmentShaderFactory().create(
            (edfName + "_shader").c_str(),
            renderer::ParamArray().insert("environment_edf", edfName.c_str())),
        edfName + "_shader");

    // Done last, when both names it refers to are final. It replaces any environment the scene
    // had, but leaves an earlier call's EDF and shader in their containers.
    scene.set_environment(renderer::EnvironmentFactory::create(
        edfName.c_str(), renderer::ParamArray()
                             .insert("environment_edf", edfName.c_str())
                             .insert("environment_shader", shaderName.c_str())));
    return edf;
}
