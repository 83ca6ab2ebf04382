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
// - Failures throw Vorn::Exception; the group under construction is then released and nothing
//   is returned. Nothing is reported through Vorn::msg.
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
// Throws Vorn::Exception "Shader network is null." for a null network, "Shader network has no
// output." when the output names no shader handle, "Shader network output names unknown shader
// \"<handle>\"." and "Shader network connection \"<src>.<param>\" -> \"<dst>.<param>\" comes
// from unknown shader \"<src>\"." when the walk meets a handle that names no shader.
VORNAPPLESEED_API renderer::ShaderGroup* convert(const VornScene::ShaderNetwork* shaderNetwork);

} // namespace ShaderNetworkAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_SHADER_NETWORK_ALGO_H
