/*
 * Rewrites connections that address single components, such as "out.g", into whole-parameter
 * connections through adapter shaders. A split adapter breaks a source parameter into components
 * and is shared across the network, while a join adapter assembles the components of one
 * destination parameter. For a.out.g to b.p.r, a.out feeds a_out_split.in, a_out_split.g feeds
 * b_p_join.r, and b_p_join.out feeds b.p. Shaders without component inputs are left alone.
 */
#include "VornScene/ShaderNetworkAlgo.h"

#include "Vorn/TypedData.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace VornScene
{

namespace
{

typedef ShaderNetwork::Parameter Parameter;
typedef ShaderNetwork::Connection Connection;

constexpr std::string_view ColorComponents = "rgb";
constexpr std::string_view VectorComponents = "xyz";

// "p.g" read as parameter "p", component 1 of a colour.
struct Component
{
    std::string base;
    size_t index;
    bool vector;
};

// Needs at least one character before the dot: "p.g" gives base "p" and index 1, "n.z" gives index
// 2 with vector set, while ".g" and "p.w" give nothing.
std::optional<Component> parseComponent(const std::string& name)
{
    if (name.size() < 3 || name[name.size() - 2] != '.')
    {
        return std::nullopt;
    }
    const std::string base = name.substr(0, name.size() - 2);
    const char letter = name.back();
    const size_t colorIndex = ColorComponents.find(letter);
    if (colorIndex != std::string_view::npos)
    {
        return Component{base, colorIndex, false};
    }
    const size_t vectorIndex = VectorComponents.find(letter);
    if (vectorIndex != std::string_view::npos)
    {
        return Component{base, vectorIndex, true};
    }
    return std::nullopt;
}

bool isComponentConnection(const Connection& connection)
{
    return parseComponent(connection.source.name.string()) ||
           parseComponent(connection.destination.name.string());
}

// An adapter shader already inserted, with the kind that names its components.
struct Adapter
{
    Vorn::InternedString handle;
    bool vector;

    Vorn::InternedString component(size_t index) const
    {
        const std::string_view letters = vector ? VectorComponents : ColorComponents;
        return Vorn::InternedString(std::string(1, letters[index]));
    }
};

// Numbers are tried from 1 upwards: if "a_out_split" is taken, the next candidate is
// "a_out_split1".
Vorn::InternedString uniqueHandle(const ShaderNetwork* network, const std::string& candidate)
{
    if (!network->getShader(candidate))
    {
        return candidate;
    }
    for (size_t suffix = 1;; ++suffix)
    {
        const std::string handle = candidate + std::to_string(suffix);
        if (!network->getShader(handle))
        {
            return handle;
        }
    }
}

Adapter addSplitAdapter(ShaderNetwork* network, const Parameter& source, bool vector)
{
    const Adapter adapter{
        uniqueHandle(network, source.shader.string() + "_" + source.name.string() + "_split"),
        vector};
    network->addShader(
        adapter.handle,
        new Shader(vector ? "VornScene/SplitVector" : "VornScene/SplitColor", "osl:shader"));
    // The split is fed at once because its source stays the same whichever of its components are
    // used later.
    network->addConnection(Connection(source, Parameter(adapter.handle, "in")));
    return adapter;
}

// The components of `destination`'s own value, so that a join leaves unconnected ones unchanged.
Imath::V3f currentValue(const ShaderNetwork* network, const Parameter& destination)
{
    // The destination shader exists, since its handle came from the network's own list, so the
    // pointer needs no null test.
    const Shader* shader = network->getShader(destination.shader);
    const auto it = shader->parameters().find(destination.name);
    const Vorn::Data* value = it == shader->parameters().end() ? nullptr : it->second.get();
    if (const auto* color = Vorn::runTimeCast<Vorn::Color3fData>(value))
    {
        const Imath::Color3f& c = color->readable();
        return Imath::V3f(c[0], c[1], c[2]);
    }
    if (const auto* vector = Vorn::runTimeCast<Vorn::V3fData>(value))
    {
        return vector->readable();
    }
    // A parameter that is absent or neither a colour nor a V3f starts from zero in all three
    // components.
    return Imath::V3f(0.0f);
}

Adapter addJoinAdapter(ShaderNetwork* network, const Parameter& destination, bool vector)
{
    const Adapter adapter{uniqueHandle(network, destination.shader.string() + "_" +
                                                    destination.name.string() + "_join"),
                          vector};
    const Imath::V3f value = currentValue(network, destination);
    Shader::Parameters parameters;
    for (size_t i = 0; i < 3; ++i)
    {
        // These values hold for components without a connection: if only p.g is connected and p
        // was (1, 2, 3), the join still supplies 1 and 3 for the others.
        parameters[adapter.component(i)] = new Vorn::FloatData(value[i]);
    }
    network->addShader(adapter.handle,
                       new Shader(vector ? "VornScene/JoinVector" : "VornScene/JoinColor",
                                  "osl:shader", parameters));
    // The link from the join's "out" to the destination is left to convertInputs, which has to
    // place it in the right order.
    return adapter;
}

// Rewrites the inputs of one shader that has component connections, keeping their order.
void convertInputs(ShaderNetwork* network, const Vorn::InternedString& handle,
                   std::map<Parameter, Adapter>& splits)
{
    // This has to be a copy, because the removal loop below erases from the live vector while
    // these connections are still being read.
    const std::vector<Connection> oldInputs = network->inputConnections(handle);
    std::vector<Connection> newInputs;
    newInputs.reserve(oldInputs.size());
    // Joins are local to this call since each serves one parameter of this shader, unlike splits,
    // which the caller keeps for all shaders.
    std::map<Vorn::InternedString, Adapter> joins;
    for (const Connection& connection : oldInputs)
    {
        Parameter source = connection.source;
        if (const auto component = parseComponent(source.name.string()))
        {
            const Parameter whole(source.shader, component->base);
            auto split = splits.find(whole);
            if (split == splits.end())
            {
                split =
                    splits.emplace(whole, addSplitAdapter(network, whole, component->vector)).first;
            }
            // The first component seen fixes the adapter's kind, and later ones are matched by
            // index: "out.x" after "out.g" uses the colour split's "r".
            source = Parameter(split->second.handle, split->second.component(component->index));
        }

        const auto component = parseComponent(connection.destination.name.string());
        if (!component)
        {
            newInputs.emplace_back(source, connection.destination);
            continue;
        }
        auto join = joins.find(component->base);
        if (join == joins.end())
        {
            const Parameter whole(handle, component->base);
            join =
                joins.emplace(whole.name, addJoinAdapter(network, whole, component->vector)).first;
            // Added once per join, at the position of the first component connection, so p.r, p.g
            // and p.b collapse into a single input there.
            newInputs.emplace_back(Parameter(join->second.handle, "out"), whole);
        }
        network->addConnection(Connection(
            source, Parameter(join->second.handle, join->second.component(component->index))));
    }

    // All old inputs go before any new one is added. Unchanged connections are removed too, since
    // addConnection only appends and would otherwise leave them ahead of the converted ones.
    for (const Connection& connection : oldInputs)
    {
        network->removeConnection(connection);
    }
    for (const Connection& connection : newInputs)
    {
        network->addConnection(connection);
    }
}

} // namespace

void ShaderNetworkAlgo::convertOSLComponentConnections(ShaderNetwork* network)
{
    if (!network)
    {
        return;
    }
    // Adapters are appended as we go; they need no conversion themselves.
    const std::vector<Vorn::InternedString> handles = network->shaderHandles();
    // Shared by all shaders, so a source parameter read by component in several places gets one
    // split adapter.
    std::map<Parameter, Adapter> splits;
    for (const Vorn::InternedString& handle : handles)
    {
        const std::vector<Connection>& inputs = network->inputConnections(handle);
        // The reference is read only for this test; convertInputs then changes the list behind it.
        if (std::any_of(inputs.begin(), inputs.end(), isComponentConnection))
        {
            convertInputs(network, handle, splits);
        }
    }
}

} // namespace VornScene
