#ifndef VORNSCENE_SHADERNETWORK_H
#define VORNSCENE_SHADERNETWORK_H

#include "VornScene/Shader.h"

#include "Vorn/InternedString.h"
#include "Vorn/Object.h"

#include <unordered_map>
#include <vector>

namespace VornScene
{

// A graph of shaders under handles, joined by connections from an output parameter of one shader
// to an input parameter of another, with one output parameter that the graph delivers.
//
// Principles:
// - Shaders are held by pointer and shared with the caller that added them; copy() deep-copies
// them.
// - Handles keep the order in which they were first added (shaderHandles()).
// - Connections are kept per destination shader, in the order they were added, so that
//   inputConnections() costs nothing beyond the list it returns; outputConnections() is indexed the
//   same way by source shader.
// - A connection must lead into a known shader, but its source may name no shader at all: such a
//   connection is kept as given, for the reader to deal with.
// - Errors throw Vorn::Exception. Not thread-safe for writing; safe to read from many threads.
class ShaderNetwork : public Vorn::Object
{
public:
    VORN_DECLARE_OBJECT(ShaderNetwork, Vorn::Object, Vorn::ShaderNetworkTypeId);

    // A parameter of a shader, named by the shader's handle and the parameter's name. An empty
    // shader handle means "no parameter".
    struct Parameter
    {
        explicit Parameter(const Vorn::InternedString& shader = Vorn::InternedString(),
                           const Vorn::InternedString& name = Vorn::InternedString());

        bool operator==(const Parameter& other) const;
        bool operator!=(const Parameter& other) const;
        // By shader handle text, then by parameter name text.
        bool operator<(const Parameter& other) const;
        // True when the shader handle is not empty.
        explicit operator bool() const;

        Vorn::InternedString shader;
        Vorn::InternedString name;
    };

    struct Connection
    {
        Connection() = default;
        Connection(const Parameter& source, const Parameter& destination);

        bool operator==(const Connection& other) const;
        bool operator!=(const Connection& other) const;

        Parameter source;
        Parameter destination;
    };

    ShaderNetwork();
    // Deep: every shader is copied.
    ShaderNetwork(const ShaderNetwork& other);
    ShaderNetwork& operator=(const ShaderNetwork&) = delete;

    // Adds `shader` under `handle` and returns the handle. When the handle is taken, its shader is
    // replaced; the handle keeps its place and its connections. Throws for an empty handle or a
    // null shader.
    Vorn::InternedString addShader(const Vorn::InternedString& handle, ShaderPtr shader);
    // The same as addShader, for callers that do not need the handle back.
    void setShader(const Vorn::InternedString& handle, ShaderPtr shader);
    // Removes the shader and every connection into or out of it; clears the output when it names
    // that shader. Throws when the handle is unknown.
    void removeShader(const Vorn::InternedString& handle);
    // Null for an unknown handle.
    const Shader* getShader(const Vorn::InternedString& handle) const;
    // Handles in the order they were first added.
    const std::vector<Vorn::InternedString>& shaderHandles() const;
    // The number of shaders.
    size_t size() const;

    // Appends the connection to its destination's inputs and its source's outputs; a connection
    // equal to one already there is not added again. Throws when the destination shader is unknown
    // (the source is not checked).
    void addConnection(const Connection& connection);
    // Throws when the connection is not in the network.
    void removeConnection(const Connection& connection);
    // The connections into shader `handle`, in the order they were added; empty for an unknown
    // handle or a shader without inputs. The reference is valid until the network changes.
    const std::vector<Connection>& inputConnections(const Vorn::InternedString& handle) const;
    // The connections out of shader `handle` (known or not), in the order they were added.
    const std::vector<Connection>& outputConnections(const Vorn::InternedString& handle) const;

    // The parameter the network delivers; not checked against the shaders. Empty by default.
    void setOutput(const Parameter& output);
    const Parameter& getOutput() const;

    // True for a network with the same handles in the same order, equal shaders, the same
    // connections in the same order and the same output.
    bool isEqualTo(const Vorn::Object* other) const override;

protected:
    ~ShaderNetwork() override;

    Vorn::ObjectPtr doCopy() const override;

private:
    struct Node
    {
        ShaderPtr shader;
        std::vector<Connection> inputs;
    };

    std::vector<Vorn::InternedString> m_order;
    std::unordered_map<Vorn::InternedString, Node> m_nodes;
    std::unordered_map<Vorn::InternedString, std::vector<Connection>> m_outputs;
    Parameter m_output;
};

VORN_DECLARE_PTR(ShaderNetwork)

} // namespace VornScene

#endif // VORNSCENE_SHADERNETWORK_H
