#ifndef VORNSCENE_SHADERNETWORKALGO_H
#define VORNSCENE_SHADERNETWORKALGO_H

#include "VornScene/ShaderNetwork.h"

#include "Vorn/InternedString.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

// Operations over whole shader networks.
//
// Principles: the networks passed in are modified only where a function says so; nothing is
// cached between calls; functions are safe to call concurrently on different networks.

namespace VornScene::ShaderNetworkAlgo
{

// Rewrites, in place, every connection whose source or destination parameter names a single
// component of a colour or vector parameter ("c.r", "c.g", "c.b", "v.x", "v.y", "v.z": a
// non-empty parameter name, a dot and one of those letters), since OSL cannot connect components.
// Connections between whole parameters are left alone, as are all connections of shaders without
// component connections.
//
// Adapters inserted (all of type "osl:shader", found by the renderer on its shader search path):
// - for each source parameter S.p read by component: a shader named "VornScene/SplitColor"
//   (components r, g, b) or "VornScene/SplitVector" (x, y, z) under the handle "S_p_split", with a
//   connection S.p -> in, and float outputs named after the components; one adapter serves every
//   component connection out of S.p;
// - for each destination parameter D.p written by component: a shader named "VornScene/JoinColor"
//   or "VornScene/JoinVector" under the handle "D_p_join", with float inputs named after the
//   components, whose values are copied from D's own value of p when it holds Color3fData or
//   V3fData (0 otherwise), so that unconnected components keep their values; its output "out" is
//   connected to D.p, in the place of D's first component connection into p.
// The first letter met decides whether an adapter is a colour or a vector one; a letter of the
// other kind then names the same component position (x is r). When a handle is already taken,
// the smallest number from 1 that makes it free is appended ("S_p_split1"). Adapters are added
// after the existing shaders, in the order their first connection is met (shaders in
// shaderHandles() order, then their inputs in order). A null network does nothing.
void convertOSLComponentConnections(ShaderNetwork* network);

// Walks the network depth-first from the shader `handle`, calling `visitor(handle)` (a
// Vorn::InternedString) for each shader after all shaders that feed it (post-order):
// - entering a handle inserts it into `visited`; a handle that was there already is not walked
//   again, so a loop or a shared input is walked once, and a handle already in `visited` when the
//   call begins is not walked at all (several walks can share one set, each visiting only what
//   the ones before did not);
// - a shader's inputs are walked in the order of inputConnections(handle), each through its
//   source shader;
// - while the visitor runs for a handle, `visited` holds every handle entered so far: those
//   visited, and those on the path from the start handle that wait for their inputs;
// - handles that name no shader are visited like the others (with no inputs); the visitor decides
//   what to do with them.
// The walk keeps its own stack on the heap, one entry per shader on the current path, so a chain
// of any length walks on an ordinary thread stack. The visitor must not change the network.
template <typename Visitor>
void depthFirstTraverse(const ShaderNetwork* network, const Vorn::InternedString& handle,
                        Visitor&& visitor, std::unordered_set<Vorn::InternedString>& visited)
{
    if (!visited.insert(handle).second)
    {
        return;
    }

    // A shader entered but not yet visited, and the next of its inputs to walk.
    struct Entered
    {
        Vorn::InternedString handle;
        const std::vector<ShaderNetwork::Connection>* inputs;
        size_t next;
    };
    std::vector<Entered> path;
    path.push_back({handle, &network->inputConnections(handle), 0});
    while (!path.empty())
    {
        Entered& top = path.back();
        if (top.next < top.inputs->size())
        {
            const Vorn::InternedString source = (*top.inputs)[top.next++].source.shader;
            if (visited.insert(source).second)
            {
                path.push_back({source, &network->inputConnections(source), 0});
            }
            continue;
        }
        // All its inputs are visited: the shader leaves the path, then is visited, as a
        // recursive walk would visit it on its way back.
        const Vorn::InternedString done = top.handle;
        path.pop_back();
        visitor(done);
    }
}

// Walks the network as above from the shader of its output, with a set of its own; does nothing
// for a network without an output.
template <typename Visitor>
void depthFirstTraverse(const ShaderNetwork* network, Visitor&& visitor)
{
    const ShaderNetwork::Parameter& output = network->getOutput();
    if (!output)
    {
        return;
    }
    std::unordered_set<Vorn::InternedString> visited;
    depthFirstTraverse(network, output.shader, visitor, visited);
}

} // namespace VornScene::ShaderNetworkAlgo

#endif // VORNSCENE_SHADERNETWORKALGO_H
