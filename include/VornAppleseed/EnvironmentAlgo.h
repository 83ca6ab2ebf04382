#ifndef VORNAPPLESEED_ENVIRONMENT_ALGO_H
#define VORNAPPLESEED_ENVIRONMENT_ALGO_H

#include "VornAppleseed/Export.h"

#include <Imath/ImathForward.h>

#include <string>

namespace VornScene
{
class Shader;
} // namespace VornScene

namespace renderer
{
class EnvironmentEDF;
class Scene;
} // namespace renderer

// Toolkit environment shaders to the environment of an appleseed scene.
//
// Principles:
// - An environment is a shader whose type is "environment", or ends in ":environment", and
//   whose name is the appleseed environment EDF model: "constant_environment_edf",
//   "constant_hemisphere_environment_edf", "gradient_environment_edf", "hosek_environment_edf",
//   "latlong_map_environment_edf", "mirrorball_map_environment_edf", "osl_environment_edf" or
//   "preetham_environment_edf". Its parameters set the model's inputs, by name; the shader is
//   only read.
// - A conversion makes three entities in the scene: the environment EDF, an
//   "edf_environment_shader" whose "environment_edf" names it, and the scene's environment
//   ("generic_environment"), which names both. The EDF goes into the scene's
//   environment_edfs() under `name` made unique there (sky, then sky_2, as EntityAlgo does, so
//   that every shader and environment names its own EDF), and the shader into
//   environment_shaders() under that name followed by "_shader", made unique too. The
//   environment takes the EDF's name and replaces the scene's environment: the entities of an
//   earlier conversion stay in their containers, unused.
// - Inputs take what appleseed's own description of the model says (its factory's input
//   metadata), read as LightAlgo reads a light's (numbers, booleans, entity names, and colours
//   through ColorAlgo::createColorEntity into the scene's colors(), named from
//   "<EDF name>_<input>"), with one difference: an input that takes texture instances only (a
//   lat-long map's "radiance", a sky's "turbidity") reads a StringData as an image file name,
//   made into a texture and its instance in the scene's textures() and texture_instances()
//   through TextureAlgo::createTextureEntity (texture name "<EDF name>_<input>", no search
//   paths: appleseed resolves a relative file name when it loads it), and the instance's name is
//   written. A number there is written as it is.
// - Warnings, one per parameter left out, through Vorn::msg, context "EnvironmentAlgo::convert",
//   once the whole shader has been read:
//   - "Environment \"<name>\" of model <model> has no input \"<parameter>\": ignored."
//   - "Environment \"<name>\" input \"<input>\" takes <kinds of value>, not <value type>: left
//     to its default." (the value type a typed data's class name, such as BoolData, or "a null
//     value")
//   The kinds of value are LightAlgo's, but for inputs that take texture instances only:
//   - "a number or an image file name (FloatData, DoubleData, IntData or StringData)"
// - Refused with Vorn::Exception before anything is made (the scene as it was, no warning; names
//   are quoted with each NUL shown as \0):
//   - "Environment is null."
//   - "Shader \"<shader name>\" of type \"<type>\" is not an environment: its type must be
//     \"environment\" or end in \":environment\"."
//   - "Environment model \"<model>\" is not one of appleseed's: constant_environment_edf,
//     constant_hemisphere_environment_edf, gradient_environment_edf, hosek_environment_edf,
//     latlong_map_environment_edf, mirrorball_map_environment_edf, osl_environment_edf,
//     preetham_environment_edf."
//   - "Environment name \"<name>\" contains a NUL character."
//   - "Parameter \"<input>\" string value \"<text>\" contains a NUL character." (a string that
//     would be written, or an image file name)
// - Everything made belongs to the scene. No state, no locks: two conversions into one scene
//   must not run at once.

namespace VornAppleseed
{
namespace EnvironmentAlgo
{

// Makes the shader's environment EDF, its environment shader and the environment in `scene`, as
// above, and returns the EDF (owned by the scene). `transform` (the toolkit's row-vector matrix,
// converted as TransformAlgo::makeTransformSequence does) orients the environment: the EDF's
// transform sequence holds it alone, at time 0. Throws the refusals above, and what appleseed
// throws (the scene may then hold part of what was made).
VORNAPPLESEED_API renderer::EnvironmentEDF* convert(const VornScene::Shader* environment,
                                                    const std::string& name,
                                                    const Imath::Matrix44<float>& transform,
                                                    renderer::Scene& scene);

} // namespace EnvironmentAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_ENVIRONMENT_ALGO_H
