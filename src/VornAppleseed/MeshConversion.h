#ifndef VORNAPPLESEED_MESH_CONVERSION_H
#define VORNAPPLESEED_MESH_CONVERSION_H

// Private to the library: the static conversion of one mesh (MeshAlgo.cpp) as the deformation
// keys (MeshKeys.cpp) and the refinement of subdivision cages (OpenSubdivRefinement.cpp) build on
// it: the base's checked layout, what it reads and stores of "uv", "N" and "uTangent", the
// conversion itself, and the texts of a key's refusals.

#include "Triangulation.h"
#include "VariableChecks.h"

#include "VornScene/PrimitiveVariable.h"

#include "Vorn/Object.h"
#include "Vorn/TypeIds.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <string>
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
using V2fValues = Vorn::TypedData<std::vector<Imath::V2f>>;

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

// The interpolations the conversion reads "uv", "N" and "uTangent" of; it warns of any other.
inline constexpr VornAppleseed::Detail::Interpolations TexCoordInterpolations = {
    VornScene::PrimitiveVariable::Vertex, VornScene::PrimitiveVariable::Varying,
    VornScene::PrimitiveVariable::FaceVarying};
inline constexpr VornAppleseed::Detail::Interpolations NormalInterpolations = {
    VornScene::PrimitiveVariable::Vertex, VornScene::PrimitiveVariable::Varying,
    VornScene::PrimitiveVariable::FaceVarying};
inline constexpr VornAppleseed::Detail::Interpolations TangentInterpolations = {
    VornScene::PrimitiveVariable::Vertex, VornScene::PrimitiveVariable::Varying};

// What a deformation key is refused with when its "P" holds another number of values than the
// first sample's.
inline constexpr const char* KeyPointCountDiffers =
    "MeshPrimitive \"P\" primitive variable has different number of values than first "
    "deformation sample.";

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

// How the base stores "N" or "uTangent", how many values it pushes, and the values it pushes them
// from (null when None).
struct StoredDirections
{
    DirectionLayout layout = DirectionLayout::None;
    size_t count = 0;
    const std::vector<Imath::V3f>* values = nullptr;
};

// The variables a mesh conversion reads, each null when the mesh has none of that name.
struct MeshVariables
{
    const VornScene::PrimitiveVariable* points = nullptr;
    const VornScene::PrimitiveVariable* texCoords = nullptr;
    const VornScene::PrimitiveVariable* normals = nullptr;
    const VornScene::PrimitiveVariable* tangents = nullptr;
};

// "P", "uv", "N" and "uTangent" of `primitive`, found in one walk over its variables, without the
// string made and compared at every level of the map that a lookup by name costs each.
MeshVariables meshVariables(const VornScene::Primitive& primitive);

// A mesh's checked "P" and its triangulation: what its conversion and its keys share.
struct BaseLayout
{
    MeshVariables variables;
    const std::vector<Imath::V3f>* points = nullptr;
    // One more than the largest vertex id: what a per-vertex variable must cover.
    size_t vertexCount = 0;
    Triangulation triangulation;
};

// `data` as three-float vector data when it is some (the is-a test of Vorn::runTimeCast), its
// exact type asked first: nearly all such data is of that very class, which one call tells where
// the is-a test makes two.
inline const V3fValues* threeFloatData(const Vorn::Data* data)
{
    if (data && data->typeId() == Vorn::V3fVectorDataTypeId)
    {
        return static_cast<const V3fValues*>(data);
    }
    return Vorn::runTimeCast<V3fValues>(data);
}

// The Vertex "P" of `primitive`, whose variable "P" is `p` (null for none). Throws NoVertexP, or
// the toolkit's accessor's text for an indexed "P".
const V3fValues* vertexPositions(const VornScene::Primitive& primitive,
                                 const VornScene::PrimitiveVariable* p);
const V3fValues* vertexPositions(const VornScene::Primitive& primitive);

// One more than the largest vertex id of `mesh` (the toolkit refuses negative ids): what a
// per-vertex variable must cover. Throws "MeshPrimitive vertex id <id> is out of range: \"P\"
// primitive variable has <n> values." when that id is beyond `points`.
size_t vertexCountWithin(const VornScene::MeshPrimitive& mesh,
                         const std::vector<Imath::V3f>& points);

// Throws what makes `mesh` unconvertible (see MeshAlgo.h); creates nothing.
BaseLayout baseLayout(const VornScene::MeshPrimitive& mesh);

// The texture coordinates of `found` ("uv") as the conversion reads them: data of exactly
// Vorn::V2fVectorData's type, as anything else named "uv" is not ours; null otherwise, without a
// word.
inline const V2fValues* texCoordData(const VornScene::PrimitiveVariable& found)
{
    const Vorn::Data* data = found.data.get();
    return data && data->typeId() == Vorn::V2fVectorDataTypeId ? static_cast<const V2fValues*>(data)
                                                               : nullptr;
}

// What the conversion of the mesh of `base` stores of "N" and of "uTangent", decided without a
// warning and without pushing anything, so that keys can be checked against it before the mesh
// object exists.
StoredDirections storedNormals(const BaseLayout& base);
StoredDirections storedTangents(const BaseLayout& base);

// The conversion of the mesh whose layout baseLayout() checked, with its warnings.
renderer::MeshObject* convertMesh(const BaseLayout& base);

// What a deformation key is refused with when its variable `name` cannot give what the first
// sample's gave: "MeshPrimitive \"<name>\" primitive variable has different interpolation than
// first deformation sample."
std::string keyVariableDiffers(const char* name);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESH_CONVERSION_H
