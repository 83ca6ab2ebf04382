#ifndef VORNAPPLESEED_TEST_SHADER_NETWORK_TEST_UTILS_H
#define VORNAPPLESEED_TEST_SHADER_NETWORK_TEST_UTILS_H

// Small shader networks written as text, for the tests of their conversion.

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include <string>
#include <vector>

namespace ShaderNetworkTestUtils
{

// "handle.name", split at the first dot, so that "surface.Cs.r" names component r of Cs.
inline VornScene::ShaderNetwork::Parameter parameter(const std::string& text)
{
    const size_t dot = text.find('.');
    return VornScene::ShaderNetwork::Parameter(
        text.substr(0, dot), dot == std::string::npos ? "" : text.substr(dot + 1));
}

// A network of shaders named "Test/<handle>" of type "osl:shader", joined by connections written
// "source.parameter->destination.parameter", delivering `output` ("" for none).
inline VornScene::ShaderNetworkPtr makeNetwork(const std::vector<std::string>& handles,
                                               const std::vector<std::string>& connections,
                                               const std::string& output)
{
    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    for (const std::string& handle : handles)
    {
        network->addShader(handle, new VornScene::Shader("Test/" + handle, "osl:shader"));
    }
    for (const std::string& connection : connections)
    {
        const size_t arrow = connection.find("->");
        network->addConnection(VornScene::ShaderNetwork::Connection(
            parameter(connection.substr(0, arrow)), parameter(connection.substr(arrow + 2))));
    }
    if (!output.empty())
    {
        network->setOutput(parameter(output));
    }
    return network;
}

} // namespace ShaderNetworkTestUtils

#endif // VORNAPPLESEED_TEST_SHADER_NETWORK_TEST_UTILS_H
