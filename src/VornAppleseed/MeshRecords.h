#ifndef VORNAPPLESEED_MESH_RECORDS_H
#define VORNAPPLESEED_MESH_RECORDS_H

// Private to the library: the values and triangle records of a mesh pushed into its appleseed mesh
// object, once each and in order, after the checks that make every read safe.

#include "Triangulation.h"

#include "renderer/api/object.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

inline renderer::GVector3 gvector(const Imath::V3f& v)
{
    return renderer::GVector3(v.x, v.y, v.z);
}

// Reserves room and pushes `values` as stored or, when `perTriangleCorner`, one per triangle
// corner in triangle order.
template <typename Value, typename Reserve, typename Push>
void pushValues(const std::vector<Value>& values, const Triangulation& triangulation,
                bool perTriangleCorner, Reserve reserve, Push push)
{
    if (!perTriangleCorner)
    {
        reserve(values.size());
        for (const Value& value : values)
        {
            push(value);
        }
        return;
    }
    reserve(3 * triangulation.triangleCount());
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c)
        {
            push(values[a]);
            push(values[b]);
            push(values[c]);
        });
}

// Where a triangle corner's normal or texture-coordinate index comes from.
enum class CornerSource
{
    None,
    // The corner's own number among the triangles' corners, 3t + k.
    TriangleCorner,
    // The variable's index array at the corner's position among the mesh's corners.
    IndexedCorner,
    // The corner's vertex id.
    Vertex,
    // The variable's index array at the corner's vertex id.
    IndexedVertex,
};

struct CornerIndices
{
    CornerSource source = CornerSource::None;
    const int* indices = nullptr;
};

// Reserves the triangles of `triangulation` and pushes their records, complete, in order: vertex
// indices from `ids`, normal and texture-coordinate indices as `normals` and `texCoords` say (a
// normal index comes from the vertex, the triangle corner or nowhere), material `materialSlot`.
void pushTriangles(const Triangulation& triangulation, const int* ids, const CornerIndices& normals,
                   const CornerIndices& texCoords, std::uint32_t materialSlot,
                   renderer::MeshObject& mesh);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESH_RECORDS_H
