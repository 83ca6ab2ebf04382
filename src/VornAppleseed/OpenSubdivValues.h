#ifndef VORNAPPLESEED_OPENSUBDIV_VALUES_H
#define VORNAPPLESEED_OPENSUBDIV_VALUES_H

// Private to the library, built with OpenSubdiv only: the values of a cage's variables refined on
// its refined topology (see OpenSubdivTopology.h) with OpenSubdiv's primvar refiner, written
// straight into the refined mesh's data, and normals from the limit surface. The values are taken
// as they come (checked by the caller to cover the cage); directions are left as the refinement
// makes them, for the conversion to normalise by its rule (see ValueCleanup.h). Warns and
// throws nothing.

#include "VornScene/PrimitiveVariable.h"

#include "Vorn/GeometricTypedData.h"

#include <Imath/ImathVec.h>

#include <opensubdiv/far/primvarRefiner.h>

#include <cstddef>
#include <vector>

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

struct RefinedFaces;

// Which of OpenSubdiv's interpolations refines the values of a variable (its primvars).
enum class PrimvarKind
{
    // Interpolated with the surface's rules, as "P".
    Vertex,
    // Interpolated linearly between vertices.
    Varying,
    // Through a face-varying channel.
    FaceVarying,
};

// How refined face-varying values are laid out.
enum class CornerLayout
{
    // Through an index array, as the channel gives them ("uv").
    Indexed,
    // One value per corner of the refined faces, without an index array (directions, as the
    // conversion reads them).
    PerCorner,
};

// The refinement of the values of one mesh's samples to the last level of `refiner` (made of the
// first sample's cage), whose faces kept are `faces`: one primvar refiner and one working memory
// for every variable and sample. Not to be shared between threads.
class ValueRefinement
{
public:
    ValueRefinement(const OpenSubdiv::Far::TopologyRefiner& refiner, const RefinedFaces& faces,
                    size_t cageVertexCount);

    // The refined vertices of the cage's `points` (one per base vertex), as the data of "P".
    Vorn::V3fVectorDataPtr points(const std::vector<Imath::V3f>& cage);

    // The refined variable of `found`, whose `values` (its data's) cover the cage, refined as
    // `kind` says (through `channel` when FaceVarying, in `layout`). Per-vertex values read through
    // an index array are gathered one per vertex first, and refined without one.
    template <typename V>
    VornScene::PrimitiveVariable variable(const VornScene::PrimitiveVariable& found,
                                          const std::vector<V>& values, PrimvarKind kind,
                                          int channel, CornerLayout layout);

    // Vertex "N" from the limit surface at the refined vertices `points`: the cross product of the
    // limit tangents, unnormalised. Needs the last level's full topology.
    VornScene::PrimitiveVariable limitNormals(const std::vector<Imath::V3f>& points);

private:
    // For values of type V: the levels between cage and last level, and per-vertex values
    // gathered through an index array.
    template <typename V>
    struct Buffers
    {
        std::vector<V> scratch;
        std::vector<V> gathered;
    };

    template <typename V>
    Buffers<V>& buffersOf();

    const OpenSubdiv::Far::TopologyRefiner& m_refiner;
    const OpenSubdiv::Far::PrimvarRefiner m_primvars;
    const RefinedFaces& m_faces;
    const size_t m_cageVertexCount;
    Buffers<Imath::V2f> m_twoFloats;
    Buffers<Imath::V3f> m_threeFloats;
    // The second limit tangents.
    std::vector<Imath::V3f> m_tangents;
};

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OPENSUBDIV_VALUES_H
