#ifndef VORNAPPLESEED_SHADER_NETWORK_ALGO_H
#define VORNAPPLESEED_SHADER_NETWORK_ALGO_H

#include "VornAppleseed/Export.h"

namespace renderer
{
class ShaderGroup;
} // namespace renderer

namespace VornScene
{
class ShaderNetwork;
} // namespace VornScene

// Toolkit shader networks as appleseed OSL shader groups.
//
// Principles:
// - The returned group is new and belongs to the caller (release() it, or hold it in a
//   foundation::auto_release_ptr).
// - The caller's network is only read: the conversion works on a private copy, whose OSL
//   component connections are first rewritten by the toolkit into adapter shaders.
// - Failures throw Vorn::Exception; a network is refused before the group is created. Nothing is
//   reported through Vorn::msg.
// - The walk keeps its own stack, so chains of any depth convert on an ordinary thread stack, and
//   the time taken grows linearly with the shaders and connections converted.
// - No shared state: calls on several threads at once are safe.
// - Null: a null network is refused ("Shader network is null.") before anything is created.

namespace VornAppleseed
{
namespace ShaderNetworkAlgo
{

// A new group named "shader_group" holding, as layers, the shaders that the network's output
// shader depends on, each after every shader that feeds it (a depth-first post-order walk from
// the output shader, following each shader's input connections in the network's order), the
// output shader last. Each layer has the shader's type without a leading "osl:" (case-sensitive;
// only the first four characters are dropped), the shader's name, its handle as layer name and
// ParameterAlgo::convertShaderParameters() of its parameters; it is followed by its incoming
// connections, in the network's order. A shader that feeds several others is added once; shaders
// off the output's path are left out with their connections; a loop is walked once, its closing
// connection still added. The output's parameter name plays no part.
// The network is checked, as the caller wrote it, before anything is made: only the shaders the
// output depends on, and their incoming connections. Messages name the caller's handles and
// connections, never an adapter of the component rewrite; every NUL character a message quotes,
// in whichever name, is shown as \0.
// Throws Vorn::Exception:
// - "Shader network is null."
// - "Shader network has no output." (the output names no shader handle)
// - "Shader network output names unknown shader \"<handle>\"."
// - "Shader network connection \"<src>.<param>\" -> \"<dst>.<param>\" comes from unknown shader
//   \"<src>\"."
// - "Shader handle \"<handle>\" contains a NUL character."
// - "Name \"<name>\" of shader \"<handle>\" contains a NUL character."
// - "Type \"<type>\" of shader \"<handle>\" contains a NUL character."
// - "Parameter \"<name>\" of shader \"<handle>\" contains a NUL character."
// - "String value \"<text>\" of parameter \"<name>\" of shader \"<handle>\" contains a NUL
//   character."
// - "Shader network connection \"<src>.<param>\" -> \"<dst>.<param>\" contains a NUL character."
// and one that no network passing the checks above can cause, as it stands for a fault of the
// library or of the toolkit's component rewrite rather than of the input:
// - "Shader network has no shader \"<handle>\"."
VORNAPPLESEED_API renderer::ShaderGroup* convert(const VornScene::ShaderNetwork* shaderNetwork);

} // namespace ShaderNetworkAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_SHADER_NETWORK_ALGO_H
