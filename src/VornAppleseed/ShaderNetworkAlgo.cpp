#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "VornAppleseed/ParameterAlgo.h"

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"
#include "VornScene/ShaderNetworkAlgo.h"

#include "Vorn/Exception.h"
#include "Vorn/InternedString.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <boost/format.hpp>

#include <string>
#include <unordered_set>

namespace
{

typedef VornScene::ShaderNetwork::Connection Connection;

// appleseed names OSL shader types without the toolkit's renderer prefix.
std::string layerType(const std::string& type)
{
    static const std::string prefix = "osl:";
    return type.compare(0, prefix.size(), prefix) == 0 ? type.substr(prefix.size()) : type;
}

// The walk reached `handle` and it names no shader: either the output does, or a connection into
// a shader already walked comes from it. Only called to build the message.
[[noreturn]] void throwUnknownShader(const VornScene::ShaderNetwork& network,
                                     const Vorn::InternedString& handle,
                                     const Vorn::InternedString& start,
                                     const std::unordered_set<Vorn::InternedString>& visited)
{
    if (handle == start)
    {
        throw Vorn::Exception(boost::format("Shader network output names unknown shader \"%1%\".") %
                              handle);
    }
    // The walk only reaches a handle other than the start through a connection into a shader it
    // has entered already, so this finds one.
    for (const Connection& connection : network.outputConnections(handle))
    {
        if (visited.count(connection.destination.shader))
        {
            throw Vorn::Exception(
                boost::format("Shader network connection \"%1%.%2%\" -> \"%3%.%4%\" comes "
                              "from unknown shader \"%1%\".") %
                connection.source.shader % connection.source.name % connection.destination.shader %
                connection.destination.name);
        }
    }
    throw Vorn::Exception(boost::format("Shader network has no shader \"%1%\".") % handle);
}

// Adds the layer of `handle`, then its incoming connections, whose sources the walk has added
// already (but for the one closing a loop).
void addLayer(const VornScene::ShaderNetwork& network, const VornScene::Shader& shader,
              const Vorn::InternedString& handle, renderer::ShaderGroup& group)
{
    const std::string type = layerType(shader.getType());
    const renderer::ParamArray params =
        VornAppleseed::ParameterAlgo::convertShaderParameters(shader.parameters());
    group.add_shader(type.c_str(), shader.getName().c_str(), handle.c_str(), params);

    for (const Connection& connection : network.inputConnections(handle))
    {
        group.add_connection(connection.source.shader.c_str(), connection.source.name.c_str(),
                             connection.destination.shader.c_str(),
                             connection.destination.name.c_str());
    }
}

} // namespace

renderer::ShaderGroup*
VornAppleseed::ShaderNetworkAlgo::convert(const VornScene::ShaderNetwork* shaderNetwork)
{
    if (!shaderNetwork)
    {
        throw Vorn::Exception("Shader network is null.");
    }

    // The component rewrite changes the network, and the caller's must stay as it is.
    const VornScene::ShaderNetworkPtr network = shaderNetwork->copy();
    VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(network.get());

    foundation::auto_release_ptr<renderer::ShaderGroup> group =
        renderer::ShaderGroupFactory::create("shader_group");

    const VornScene::ShaderNetwork::Parameter& output = network->getOutput();
    if (!output)
    {
        throw Vorn::Exception("Shader network has no output.");
    }

    std::unordered_set<Vorn::InternedString> visited;
    VornScene::ShaderNetworkAlgo::Detail::depthFirstTraverseWalk(
        network.get(), output.shader,
        [&](const Vorn::InternedString& handle)
        {
            const VornScene::Shader* shader = network->getShader(handle);
            if (!shader)
            {
                throwUnknownShader(*network, handle, output.shader, visited);
            }
            addLayer(*network, *shader, handle, *group);
        },
        visited);

    return group.release();
}
