#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "MessageText.h"
#include "NulCharacters.h"

#include "VornAppleseed/ParameterAlgo.h"

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"
#include "VornScene/ShaderNetworkAlgo.h"

#include "Vorn/Exception.h"
#include "Vorn/InternedString.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

typedef VornScene::ShaderNetwork::Connection Connection;

using VornAppleseed::MessageText::compose;

// appleseed names OSL shader types without the toolkit's renderer prefix.
std::string layerType(const std::string& type)
{
    static const std::string prefix = "osl:";
    return type.compare(0, prefix.size(), prefix) == 0 ? type.substr(prefix.size()) : type;
}

// appleseed takes every name as a C string, which would end at a NUL: a handle "a\0b" would
// become a second layer "a". Such names are refused.
bool holdsNul(const std::string& text)
{
    return VornAppleseed::NulCharacters::holds(text);
}

bool holdsNul(const Vorn::InternedString& text)
{
    return holdsNul(text.string());
}

// Every refusal quotes the caller's names as they are, and is thrown with each NUL of the whole
// message shown as \0: a name that is refused for a NUL, or one quoted beside it before it is
// checked itself (the source of a connection that closes a loop), would otherwise end the message
// for anyone who reads it as a C string.
[[noreturn]] void refuse(const std::string& message)
{
    throw Vorn::Exception(VornAppleseed::NulCharacters::shown(message));
}

// A walk reached a handle that names no shader where the checks promise one: a broken invariant,
// not bad input, with a message of its own so that a report of it points here.
[[noreturn]] void throwBrokenNetwork(const Vorn::InternedString& handle)
{
    refuse(compose("Shader network has no shader \"", handle.string(), "\"."));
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
        refuse(compose("Shader network output names unknown shader \"", handle.string(), "\"."));
    }
    // The walk only reaches a handle other than the start through a connection into a shader it
    // has entered already, so this finds one.
    for (const Connection& connection : network.outputConnections(handle))
    {
        if (visited.count(connection.destination.shader))
        {
            refuse(compose("Shader network connection \"", connection.source.shader.string(), ".",
                           connection.source.name.string(), "\" -> \"",
                           connection.destination.shader.string(), ".",
                           connection.destination.name.string(), "\" comes from unknown shader \"",
                           connection.source.shader.string(), "\"."));
        }
    }
    throwBrokenNetwork(handle);
}

// A component connection names a component as "<parameter>.<letter>"; a connection whose names
// hold no '.' at all is certainly not one.
bool mayBeComponentConnection(const Connection& connection)
{
    return connection.source.name.string().find('.') != std::string::npos ||
           connection.destination.name.string().find('.') != std::string::npos;
}

// Everything of `handle`'s layer and incoming connections that appleseed would receive as a C
// string.
void checkNames(const VornScene::Shader& shader, const Vorn::InternedString& handle,
                const std::vector<Connection>& inputs)
{
    if (holdsNul(handle))
    {
        refuse(compose("Shader handle \"", handle.string(), "\" contains a NUL character."));
    }
    if (holdsNul(shader.getName()))
    {
        refuse(compose("Name \"", shader.getName(), "\" of shader \"", handle.string(),
                       "\" contains a NUL character."));
    }
    if (holdsNul(shader.getType()))
    {
        refuse(compose("Type \"", shader.getType(), "\" of shader \"", handle.string(),
                       "\" contains a NUL character."));
    }
    for (const auto& parameter : shader.parameters())
    {
        if (holdsNul(parameter.first))
        {
            refuse(compose("Parameter \"", parameter.first.string(), "\" of shader \"",
                           handle.string(), "\" contains a NUL character."));
        }
        // String values are the only parameter values written as raw text.
        const Vorn::Data* value = parameter.second.get();
        if (value && value->typeId() == Vorn::StringDataTypeId &&
            holdsNul(static_cast<const Vorn::StringData*>(value)->readable()))
        {
            refuse(compose("String value \"",
                           static_cast<const Vorn::StringData*>(value)->readable(),
                           "\" of parameter \"", parameter.first.string(), "\" of shader \"",
                           handle.string(), "\" contains a NUL character."));
        }
    }
    // The source handle is checked when the walk visits it, which for a connection closing a
    // loop comes later; the destination is `handle`.
    for (const Connection& connection : inputs)
    {
        if (holdsNul(connection.source.name) || holdsNul(connection.destination.name))
        {
            refuse(compose("Shader network connection \"", connection.source.shader.string(), ".",
                           connection.source.name.string(), "\" -> \"",
                           connection.destination.shader.string(), ".",
                           connection.destination.name.string(), "\" contains a NUL character."));
        }
    }
}

// A layer of the group: its shader and its incoming connections, as walked.
struct Layer
{
    Vorn::InternedString handle;
    const VornScene::Shader* shader;
    const std::vector<Connection>* inputs;
};
// The layers of the group, in the order they are added.
typedef std::vector<Layer> Layers;

// Refuses, in the caller's own terms, a network the conversion cannot turn into a group: one
// without an output, a shader the output depends on that does not exist, or a name appleseed
// would cut short. Only the shaders the output depends on are checked. The component rewrite
// only puts adapters between shaders that exist, so what passes here converts.
//
// Returns the layers of the caller's network in walk order, and whether an input of one of them
// may be a component connection. When none may, the component rewrite would leave every shader
// the output reaches, and the inputs of each, as they are: these layers are then the group's.
std::pair<Layers, bool> validate(const VornScene::ShaderNetwork& network)
{
    const VornScene::ShaderNetwork::Parameter& output = network.getOutput();
    if (!output)
    {
        throw Vorn::Exception("Shader network has no output.");
    }
    Layers layers;
    bool components = false;
    std::unordered_set<Vorn::InternedString> visited;
    // The walk's set of entered handles names, when a handle turns out to name no shader, the
    // shaders whose connections may have led there.
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(
        &network, output.shader,
        [&](const Vorn::InternedString& handle)
        {
            const VornScene::Shader* shader = network.getShader(handle);
            if (!shader)
            {
                throwUnknownShader(network, handle, output.shader, visited);
            }
            const std::vector<Connection>& inputs = network.inputConnections(handle);
            checkNames(*shader, handle, inputs);
            components =
                components || std::any_of(inputs.begin(), inputs.end(), mayBeComponentConnection);
            layers.push_back({handle, shader, &inputs});
        },
        visited);
    return {std::move(layers), components};
}

Layers walkLayers(const VornScene::ShaderNetwork& network)
{
    Layers layers;
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(
        &network,
        [&](const Vorn::InternedString& handle)
        {
            const VornScene::Shader* shader = network.getShader(handle);
            if (!shader)
            {
                // Only a component rewrite that broke the network gets here.
                throwBrokenNetwork(handle);
            }
            layers.push_back({handle, shader, &network.inputConnections(handle)});
        });
    return layers;
}

// Adds a layer, then its incoming connections, whose sources the walk has added already (but for
// the one closing a loop).
void addLayer(const Layer& layer, renderer::ShaderGroup& group)
{
    const VornScene::Shader& shader = *layer.shader;
    const std::string type = layerType(shader.getType());
    const renderer::ParamArray params =
        VornAppleseed::ParameterAlgo::convertShaderParameters(shader.parameters());
    group.add_shader(type.c_str(), shader.getName().c_str(), layer.handle.c_str(), params);

    for (const Connection& connection : *layer.inputs)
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
    // Checked as the caller wrote it, so that messages name the caller's connections, never an
    // adapter of the rewrite below.
    auto [layers, components] = validate(*shaderNetwork);

    // The component rewrite changes the network, and the caller's must stay as it is. The layers
    // point into whichever network they were walked in, which lives until the group is built.
    VornScene::ShaderNetworkPtr rewritten;
    if (components)
    {
        rewritten = shaderNetwork->copy();
        VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(rewritten.get());
        layers = walkLayers(*rewritten);
    }

    foundation::auto_release_ptr<renderer::ShaderGroup> group =
        renderer::ShaderGroupFactory::create("shader_group");
    for (const Layer& layer : layers)
    {
        addLayer(layer, *group);
    }
    return group.release();
}
