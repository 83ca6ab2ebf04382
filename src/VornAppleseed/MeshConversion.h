#ifndef VORNAPPLESEED_MESH_CONVERSION_H
#define VORNAPPLESEED_MESH_CONVERSION_H

// Private to the library: the static conversion of one mesh (MeshAlgo.cpp) as the deformation
// keys (MeshKeys.cpp) build on it: the base's checked layout, what it stores of "N" and
// "uTangent", and the conversion itself.

#include "Triangulation.h"
#include "VariableChecks.h"

#include "Vorn/TypedData.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <vector>

namespace VornScene
{
class MeshPrimitive;
class Primitive;
} // namespace VornScene

namespace renderer
{
class MeshObject;
} // namespace renderer

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

// Read through the plain typed-data class: it has the type id of Vorn::V3fVectorData (so the
// is-a test is the same) and is also the right static type for typed data made without a
// geometric interpretation.
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;

// The context of every mesh warning and the text of the refusal of a non-mesh. Both read oddly
// (the context names a converter class that this library does not have; ObjectAlgo's refusal of
// one object has a prefix that this one lacks), but callers and log filters match them as they
// stand: they are not to be changed.
inline constexpr const char* WarningContext = "ToAppleseedMeshConverter::doConversion";
inline constexpr const char* UnsupportedPrimitive = "Unsupported primitive";

inline constexpr const char* NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";

inline constexpr VornAppleseed::Detail::OptionalVariable TexCoords = {WarningContext, "uv", "uvs"};
inline constexpr VornAppleseed::Detail::OptionalVariable Normals = {WarningContext, "N", "normals"};
inline constexpr VornAppleseed::Detail::OptionalVariable Tangents = {WarningContext, "uTangent",
                                                                     "tangents"};

// How the base stores "N" or "uTangent", which its keys follow.
enum class DirectionLayout
{
    // Left out: the keys' values are not read.
    None,
    // As the variable holds them, one pushed value per value.
    AsStored,
    // One value per triangle corner, gathered from a face-varying variable of the mesh's corners.
    PerTriangleCorner,
};

// How the base stores "N" or "uTangent", and how many values it pushes.
struct StoredDirections
{
    DirectionLayout layout = DirectionLayout::None;
    size_t count = 0;
};

// A mesh's checked "P" and its triangulation: what its conversion and its keys share.
struct BaseLayout
{
    const std::vector<Imath::V3f>* points = nullptr;
    // One more than the largest vertex id: what a per-vertex variable must cover.
    size_t vertexCount = 0;
    Triangulation triangulation;
};

// The Vertex "P" of `primitive`. Throws NoVertexP, or the toolkit's accessor's text for an
// indexed "P".
const V3fValues* vertexPositions(const VornScene::Primitive& primitive);

// Throws what makes `mesh` unconvertible (see MeshAlgo.h); creates nothing.
BaseLayout baseLayout(const VornScene::MeshPrimitive& mesh);

// What the conversion of `mesh` stores of "N" and of "uTangent", decided without a warning and
// without pushing anything, so that keys can be checked against it before the mesh object exists.
StoredDirections storedNormals(const VornScene::MeshPrimitive& mesh, const BaseLayout& base);
StoredDirections storedTangents(const VornScene::MeshPrimitive& mesh, const BaseLayout& base);

// The conversion of one mesh, of its layout checked by baseLayout(), with its warnings.
renderer::MeshObject* convertMesh(const VornScene::MeshPrimitive& mesh, const BaseLayout& base);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESH_CONVERSION_H
