#ifndef VORNAPPLESEED_LIGHT_ALGO_H
#define VORNAPPLESEED_LIGHT_ALGO_H

#include "VornAppleseed/Export.h"

#include "renderer/api/scene.h"

#include <Imath/ImathForward.h>

#include <string>

namespace VornScene
{
class Shader;
} // namespace VornScene

namespace renderer
{
class Light;
} // namespace renderer

// Toolkit light shaders to appleseed lights.
//
// Principles:
// - A light is a shader whose type is "light", or ends in ":light" ("ai:light", "as:light"),
//   and whose name is the appleseed light model: "directional_light", "max_omni_light",
//   "max_spot_light", "point_light", "spot_light" or "sun_light". Its parameters set the
//   model's inputs, by name; the shader is only read.
// - What each input takes is what appleseed's own description of the model says (its factory's
//   input metadata), so the light follows the appleseed the library is built against:
//   - number inputs: FloatData, DoubleData or IntData, written as appleseed's to_string writes
//     the value (six significant digits: 0.1f gives "0.1", 1e6 gives "1e+06");
//   - boolean inputs: BoolData, written "true" or "false";
//   - entity inputs (the sun's "environment_edf"): StringData, the entity's name as it is;
//   - colour inputs ("intensity", "irradiance"): a number as above, a StringData naming an
//     entity (a colour, or a texture instance where the input takes one) as it is, or a
//     Color3fData through ColorAlgo::createColorEntity: a grey is written as its number, any
//     other colour becomes a colour entity in the caller's container, named from
//     "<name>_<input>" and made unique there, whose name is written. An input that takes texture
//     instances only (a spot light's "intensity_multiplier") takes numbers and names, not
//     colours.
// - A parameter the model has no input for, or whose value is of a kind its input does not take
//   (a null value included), is left out, so that appleseed uses its default, with one warning
//   each through Vorn::msg, context "LightAlgo::convert", once the whole shader has been read:
//   - "Light \"<name>\" of model <model> has no input \"<parameter>\": ignored."
//   - "Light \"<name>\" input \"<input>\" takes <kinds of value>, not <value type>: left to its
//     default." (the value type a typed data's class name, such as BoolData, or "a null value")
//   The kinds of value, by the input's kind:
//   - number: "a number (FloatData, DoubleData or IntData)"
//   - boolean: "a boolean (BoolData)"
//   - entity: "an entity name (StringData)"
//   - colour: "a number, a colour or an entity name (FloatData, DoubleData, IntData, Color3fData
//     or StringData)"
//   - texture instances only: "a number or an entity name (FloatData, DoubleData, IntData or
//     StringData)"
//   - text (and any kind appleseed may add): "a number or a text (FloatData, DoubleData, IntData
//     or StringData)"
// - The returned light is new and belongs to the caller (hold it in an auto_release_ptr until it
//   goes into an assembly's lights()); colour entities belong to the container they went into.
// - Refused with Vorn::Exception before anything is made (no light, no colour entity, no
//   warning; names are quoted with each NUL shown as \0):
//   - "Light is null."
//   - "Shader \"<shader name>\" of type \"<type>\" is not a light: its type must be \"light\" or
//     end in \":light\"."
//   - "Light model \"<model>\" is not one of appleseed's: directional_light, max_omni_light,
//     max_spot_light, point_light, spot_light, sun_light."
//   - "Light name \"<name>\" contains a NUL character."
//   - "Parameter \"<input>\" string value \"<text>\" contains a NUL character." (a string that
//     would be written: appleseed would keep it only up to the NUL)
// - No state, no locks: conversions may run on several threads at once, except two that insert
//   into the same colour container.

namespace VornAppleseed
{
namespace LightAlgo
{

// A new light of the shader's model, named `name`, with the shader's parameters as its inputs and
// `transform` (the toolkit's row-vector matrix, converted as TransformAlgo::makeTransform does)
// as its light-to-world transform: spot, directional and sun lights shine along its -Z axis,
// point and spot lights sit at its origin. Throws the refusals above, and what appleseed throws
// (a colour entity already inserted then stays in `colours`).
VORNAPPLESEED_API renderer::Light* convert(const VornScene::Shader* light, const std::string& name,
                                           const Imath::Matrix44<float>& transform,
                                           renderer::ColorContainer& colours);

} // namespace LightAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_LIGHT_ALGO_H
