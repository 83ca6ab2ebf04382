#ifndef VORNAPPLESEED_EXAMPLES_LIGHTS_H
#define VORNAPPLESEED_EXAMPLES_LIGHTS_H

// The lights of a model and a sky, as a renderer back-end meets them: light and environment
// shaders of the toolkit, converted with the library and reported.
//
// Each point, spot and directional light of the model file (ModelLoader::loadLights) becomes a
// "light" shader of the matching appleseed model, placed by the file: its colour is the
// "intensity" (or a directional light's "irradiance"), a spot light's cone angles its
// "inner_angle" and "outer_angle". Those lights are the model's lighting as its author set it,
// so nothing is added to them. A model without lights gets the example's instead: a point light,
// warm and kIntensityMultiplier times as bright, half the size of the meshes' bound above its
// top, and a sun: a "sun_light" bound to the scene's sky, a Hosek sky ("hosek_environment_edf"
// of kSunTheta and kSunPhi degrees), which sets the sun's direction.

#include "ModelLoader.h"

#include "renderer/api/light.h"
#include "renderer/api/scene.h"

#include <string>

namespace Lights
{

constexpr float kIntensityMultiplier = 20.0f;
constexpr float kSunTheta = 40.0f;
constexpr float kSunPhi = 120.0f;

// Converts the lights of `fileName` (whose meshes are `model`'s), or the example's point light
// and sun, into `lights`, their colours into the scene's colours, and the example's sky into
// `scene`, and reports every light's model, position and direction and parameters, and the sky's
// entities, on standard output. Exceptions of the loading and of the conversions pass through.
void convert(const std::string& fileName, const ModelLoader::Model& model, renderer::Scene& scene,
             renderer::LightContainer& lights);

} // namespace Lights

#endif // VORNAPPLESEED_EXAMPLES_LIGHTS_H
