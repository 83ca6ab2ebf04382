/*
 * Maintains a graph of shaders keyed by handle, with parameter-to-parameter connections and one
 * output parameter. Each connection is stored twice, in the inputs of its destination node and in
 * m_outputs under its source handle, so lookups work from both ends and each edit must update both
 * lists. A separate vector of handles records insertion order and must name exactly the handles in
 * the node map. Copying, comparison and removal all rely on these two rules.
 */
#include "VornScene/ShaderNetwork.h"

#include "DataEquality.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <algorithm>

namespace VornScene
{

namespace
{

// Lets the connection getters return a reference even when nothing is stored; being static, the
// vector outlives the call.
const std::vector<ShaderNetwork::Connection>& noConnections()
{
    static const std::vector<ShaderNetwork::Connection> empty;
    return empty;
}

// Removes `connection` from `connections`; false when it was not there.
bool eraseConnection(std::vector<ShaderNetwork::Connection>& connections,
                     const ShaderNetwork::Connection& connection)
{
    const auto it = std::find(connections.begin(), connections.end(), connection);
    if (it == connections.end())
    {
        return false;
    }
    connections.erase(it);
    return true;
}

} // namespace

ShaderNetwork::Parameter::Parameter(const Vorn::InternedString& shader,
                                    const Vorn::InternedString& name)
    : shader(shader), name(name)
{
}

bool ShaderNetwork::Parameter::operator==(const Parameter& other) const
{
    return shader == other.shader && name == other.name;
}

bool ShaderNetwork::Parameter::operator!=(const Parameter& other) const
{
    return !(*this == other);
}

// Orders by shader first and by name only within the same shader, consistent with operator==, so a
// Parameter can serve as a map key.
bool ShaderNetwork::Parameter::operator<(const Parameter& other) const
{
    if (shader != other.shader)
    {
        return shader < other.shader;
    }
    return name < other.name;
}

// Tests the shader handle alone; a default-constructed Parameter, as removeShader assigns to
// m_output, is therefore false.
ShaderNetwork::Parameter::operator bool() const
{
    return !shader.string().empty();
}

ShaderNetwork::Connection::Connection(const Parameter& source, const Parameter& destination)
    : source(source), destination(destination)
{
}

bool ShaderNetwork::Connection::operator==(const Connection& other) const
{
    return source == other.source && destination == other.destination;
}

bool ShaderNetwork::Connection::operator!=(const Connection& other) const
{
    return !(*this == other);
}

ShaderNetwork::ShaderNetwork() = default;

ShaderNetwork::ShaderNetwork(const ShaderNetwork& other)
    : Vorn::Object(other), m_order(other.m_order), m_nodes(other.m_nodes),
      m_outputs(other.m_outputs), m_output(other.m_output)
{
    // The copied nodes still point at the other network's shaders. No null test is needed, since
    // addShader rejects null.
    for (auto& [handle, node] : m_nodes)
    {
        node.shader = node.shader->copy();
    }
}

ShaderNetwork::~ShaderNetwork() = default;

// Adds a shader or replaces the one under an existing handle. A replacement keeps its connections
// and its place in the order. The pointer is stored as given, without copying the shader.
Vorn::InternedString ShaderNetwork::addShader(const Vorn::InternedString& handle, ShaderPtr shader)
{
    if (handle.string().empty())
    {
        throw Vorn::Exception("ShaderNetwork::addShader: the handle is empty");
    }
    if (!shader)
    {
        throw Vorn::Exception(
            (boost::format("ShaderNetwork::addShader: the shader for \"%1%\" is null") % handle)
                .str());
    }
    // try_emplace leaves an existing node intact, inputs included, so only the shader changes; the
    // handle is appended to the order just for a new node, which keeps handles there unique.
    const auto [it, inserted] = m_nodes.try_emplace(handle);
    it->second.shader = std::move(shader);
    if (inserted)
    {
        m_order.push_back(handle);
    }
    return handle;
}

void ShaderNetwork::setShader(const Vorn::InternedString& handle, ShaderPtr shader)
{
    addShader(handle, std::move(shader));
}

// Removes the node and each connection that touches it, at both ends, and clears the network
// output if it pointed here.
void ShaderNetwork::removeShader(const Vorn::InternedString& handle)
{
    const auto it = m_nodes.find(handle);
    if (it == m_nodes.end())
    {
        throw Vorn::Exception(
            (boost::format("ShaderNetwork::removeShader: no shader \"%1%\"") % handle).str());
    }
    // This must run before the node is erased, as it walks the node's own inputs. It also takes a
    // self-connection out of m_outputs, so the later loop over outputs does not meet it.
    for (const Connection& input : it->second.inputs)
    {
        eraseConnection(m_outputs[input.source.shader], input);
    }
    m_nodes.erase(it);
    const auto outputs = m_outputs.find(handle);
    if (outputs != m_outputs.end())
    {
        // Each destination lists this connection among its inputs; left there, it would name a
        // source that is gone.
        for (const Connection& output : outputs->second)
        {
            const auto destination = m_nodes.find(output.destination.shader);
            if (destination != m_nodes.end())
            {
                eraseConnection(destination->second.inputs, output);
            }
        }
        m_outputs.erase(outputs);
    }
    m_order.erase(std::find(m_order.begin(), m_order.end(), handle));
    if (m_output.shader == handle)
    {
        m_output = Parameter();
    }
}

const Shader* ShaderNetwork::getShader(const Vorn::InternedString& handle) const
{
    const auto it = m_nodes.find(handle);
    return it == m_nodes.end() ? nullptr : it->second.shader.get();
}

const std::vector<Vorn::InternedString>& ShaderNetwork::shaderHandles() const
{
    return m_order;
}

size_t ShaderNetwork::size() const
{
    return m_order.size();
}

// The destination must exist because its node holds the input list. The source is not looked up,
// as m_outputs has its own keys. Adding an identical connection again does nothing, but one input
// parameter may take several different sources.
void ShaderNetwork::addConnection(const Connection& connection)
{
    const auto it = m_nodes.find(connection.destination.shader);
    if (it == m_nodes.end())
    {
        throw Vorn::Exception(
            (boost::format(
                 "ShaderNetwork::addConnection: destination shader \"%1%\" does not exist") %
             connection.destination.shader)
                .str());
    }
    std::vector<Connection>& inputs = it->second.inputs;
    if (std::find(inputs.begin(), inputs.end(), connection) != inputs.end())
    {
        return;
    }
    inputs.push_back(connection);
    m_outputs[connection.source.shader].push_back(connection);
}

void ShaderNetwork::removeConnection(const Connection& connection)
{
    const auto it = m_nodes.find(connection.destination.shader);
    // The input list decides whether the connection exists, and a failed lookup throws before
    // either list has changed.
    if (it == m_nodes.end() || !eraseConnection(it->second.inputs, connection))
    {
        throw Vorn::Exception(
            (boost::format("ShaderNetwork::removeConnection: no connection from \"%1%.%2%\" to "
                           "\"%3%.%4%\"") %
             connection.source.shader % connection.source.name % connection.destination.shader %
             connection.destination.name)
                .str());
    }
    eraseConnection(m_outputs[connection.source.shader], connection);
}

const std::vector<ShaderNetwork::Connection>&
ShaderNetwork::inputConnections(const Vorn::InternedString& handle) const
{
    const auto it = m_nodes.find(handle);
    return it == m_nodes.end() ? noConnections() : it->second.inputs;
}

const std::vector<ShaderNetwork::Connection>&
ShaderNetwork::outputConnections(const Vorn::InternedString& handle) const
{
    const auto it = m_outputs.find(handle);
    return it == m_outputs.end() ? noConnections() : it->second;
}

void ShaderNetwork::setOutput(const Parameter& output)
{
    m_output = output;
}

const ShaderNetwork::Parameter& ShaderNetwork::getOutput() const
{
    return m_output;
}

bool ShaderNetwork::isEqualTo(const Vorn::Object* other) const
{
    if (!Vorn::Object::isEqualTo(other))
    {
        return false;
    }
    const ShaderNetwork* network = static_cast<const ShaderNetwork*>(other);
    // Insertion order counts: the same shaders added in another order make unequal networks. Equal
    // orders also guarantee that the at() calls below find each handle in both networks.
    if (m_order != network->m_order || m_output != network->m_output)
    {
        return false;
    }
    for (const Vorn::InternedString& handle : m_order)
    {
        const Node& node = m_nodes.at(handle);
        const Node& otherNode = network->m_nodes.at(handle);
        // Inputs are compared in order. m_outputs is left out because it holds the same
        // connections, filed by source.
        if (node.inputs != otherNode.inputs ||
            !Detail::equalData(node.shader.get(), otherNode.shader.get()))
        {
            return false;
        }
    }
    return true;
}

Vorn::ObjectPtr ShaderNetwork::doCopy() const
{
    return new ShaderNetwork(*this);
}

} // namespace VornScene
