/*
 * Builds an appleseed light from a toolkit shader and returns it to the caller without inserting
 * it anywhere. The shader's name picks the built-in model, whose metadata guides the reading of
 * the parameters. Only the colours the light refers to are stored outside it, in the container
 * passed in.
 */
#include "VornAppleseed/LightAlgo.h"

#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/TransformAlgo.h"

#include "ModelInputs.h"

#include "VornScene/Shader.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/light.h"
#include "renderer/api/utility.h"

#include <Imath/ImathMatrix.h>

#include <string>

namespace
{

const VornAppleseed::ModelInputs::Family LightFamily = {"Light", "light", "a light",
                                                        "LightAlgo::convert", false};

} // namespace

renderer::Light* VornAppleseed::LightAlgo::convert(const VornScene::Shader* light,
                                                   const std::string& name,
                                                   const Imath::Matrix44<float>& transform,
                                                   renderer::ColorContainer& colours)
{
    // Has to run before `light` is dereferenced to find the factory.
    ModelInputs::refuseShader(light, name, LightFamily);

    // appleseed's built-in models; the factories hold nothing, so they are made for each call.
    const renderer::DirectionalLightFactory directional;
    const renderer::MaxOmniLightFactory maxOmni;
    const renderer::MaxSpotLightFactory maxSpot;
    const renderer::PointLightFactory point;
    const renderer::SpotLightFactory spot;
    const renderer::SunLightFactory sun;
    const renderer::ILightFactory* const factories[] = {&directional, &maxOmni, &maxSpot,
                                                        &point,       &spot,    &sun};
    const renderer::ILightFactory& factory =
        ModelInputs::findFactory(factories, light->getName(), LightFamily);

    ModelInputs::Inputs inputs = ModelInputs::read(*light, name, factory.get_model(),
                                                   factory.get_input_metadata(), LightFamily);
    // Owns the light until the end, so an exception on the way releases it.
    foundation::auto_release_ptr<renderer::Light> result =
        factory.create(name.c_str(), inputs.params);
    // A light takes a single transform, where the environment EDF takes a sequence.
    foundation::Transformd lightToWorld;
    TransformAlgo::makeTransform(transform, lightToWorld);
    result->set_transform(lightToWorld);

    // Colour entities last, once nothing else can be refused.
    for (const auto& [input, colour] : inputs.colours)
    {
        // Built on the name asked for, as the light has not been inserted under another: "key" and
        // "intensity" give "key_intensity".
        const std::string text =
            ColorAlgo::createColorEntity(colours, colour, name + "_" + input).first;
        result->get_parameters().insert(input.c_str(), text.c_str());
    }
    // Ownership passes to the caller, who must insert or release the light; its colours are
    // already in `colours`.
    return result.release();
}
