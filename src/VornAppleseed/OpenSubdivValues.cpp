/*
 * Carries a cage's per-vertex and per-corner values through every level of an already refined
 * topology and leaves those of the last level in newly made typed data. One template steps through
 * the levels, whatever the interpolation, and small adaptor types let OpenSubdiv accumulate
 * straight into plain arrays of vectors. Face-varying results are then matched to the faces kept,
 * either as an index array or as one value per corner. Normals are a separate step that starts
 * from points already at the last level. The working buffers are members reused from call to call,
 * so calls on one object must not overlap.
 */
#include "OpenSubdivValues.h"

#include "OpenSubdivTopology.h"

#include "Vorn/TypedData.h"

#include <opensubdiv/far/topologyRefiner.h>

#include <type_traits>

namespace
{

using VornAppleseed::MeshAlgo::Detail::PrimvarKind;
using VornScene::PrimitiveVariable;
namespace Far = OpenSubdiv::Far;

// An element of a buffer the refiner writes: the value it accumulates. The refiner reads source
// buffers as plain `const V*` and also reads back what it wrote, so both kinds can be added.
template <typename V>
struct TargetValue
{
    V& value;

    void Clear() { value = V(0.0f); }
    void AddWithWeight(const V& source, float weight) { value += source * weight; }
    void AddWithWeight(const TargetValue& source, float weight) { value += source.value * weight; }
};

template <typename V>
struct Target
{
    V* values;

    // Returns a temporary, but it holds a reference into the array, so what OpenSubdiv accumulates
    // through it lands in `values`.
    TargetValue<V> operator[](int i) const { return {values[i]}; }
};

// A buffer whose values are not wanted: the limit positions, computed beside the tangents.
struct Discard
{
    struct Value
    {
        void Clear() {}
        template <typename S>
        void AddWithWeight(const S&, float)
        {
        }
    };

    Value operator[](int) const { return {}; }
};

// Refines values of the cage (one per base vertex, or per value of `channel`) to the last level,
// into `out` (as many values as the last level has). The levels between go back and forth between
// the two halves of `scratch`.
template <typename V>
void refineValues(const Far::PrimvarRefiner& primvars, PrimvarKind kind, int channel, const V* cage,
                  V* out, std::vector<V>& scratch)
{
    const Far::TopologyRefiner& refiner = primvars.GetTopologyRefiner();
    const int last = refiner.GetMaxLevel();
    // Face-varying channels are counted apart from vertices, because a vertex on a seam can have
    // several values in a channel.
    const auto countAt = [&](int level)
    {
        const Far::TopologyLevel& values = refiner.GetLevel(level);
        return size_t(kind == PrimvarKind::FaceVarying ? values.GetNumFVarValues(channel)
                                                       : values.GetNumVertices());
    };
    // Each level has more values than the one before, so the level before the last has the most.
    const size_t half = last > 1 ? countAt(last - 1) : 0;
    // The scratch only grows, so a later variable or sample needing no more room reuses it without
    // allocating. With one level to refine, `half` is 0 and the cage goes straight into `out`.
    if (scratch.size() < 2 * half)
    {
        scratch.resize(2 * half);
    }
    const V* source = cage;
    for (int level = 1; level <= last; ++level)
    {
        // A level is computed from the one before, so the two must not share memory. With `last`
        // 4, level 1 goes to the second half, level 2 to the first, level 3 to the second again,
        // and level 4 to `out`.
        V* written = level == last ? out : scratch.data() + size_t(level % 2) * half;
        Target<V> target{written};
        switch (kind)
        {
        case PrimvarKind::Vertex:
            primvars.Interpolate(level, source, target);
            break;
        case PrimvarKind::Varying:
            primvars.InterpolateVarying(level, source, target);
            break;
        case PrimvarKind::FaceVarying:
            primvars.InterpolateFaceVarying(level, source, target, channel);
            break;
        }
        source = written;
    }
}

template <typename V>
using VectorData =
    std::conditional_t<std::is_same_v<V, Imath::V2f>, Vorn::V2fVectorData, Vorn::V3fVectorData>;

} // namespace

// The refiner and the faces are kept by reference, so both must outlive this object.
VornAppleseed::MeshAlgo::Detail::ValueRefinement::ValueRefinement(
    const OpenSubdiv::Far::TopologyRefiner& refiner, const RefinedFaces& faces,
    size_t cageVertexCount)
    : m_refiner(refiner), m_primvars(refiner), m_faces(faces), m_cageVertexCount(cageVertexCount)
{
}

template <typename V>
VornAppleseed::MeshAlgo::Detail::ValueRefinement::Buffers<V>&
VornAppleseed::MeshAlgo::Detail::ValueRefinement::buffersOf()
{
    // The two branches return different types, so the choice has to be made at compile time.
    if constexpr (std::is_same_v<V, Imath::V2f>)
    {
        return m_twoFloats;
    }
    else
    {
        return m_threeFloats;
    }
}

Vorn::V3fVectorDataPtr
VornAppleseed::MeshAlgo::Detail::ValueRefinement::points(const std::vector<Imath::V3f>& cage)
{
    Vorn::V3fVectorDataPtr result = new Vorn::V3fVectorData();
    std::vector<Imath::V3f>& refined = result->writable();
    refined.resize(size_t(m_refiner.GetLevel(m_refiner.GetMaxLevel()).GetNumVertices()));
    // The channel is read for face-varying values only, hence the -1.
    refineValues(m_primvars, PrimvarKind::Vertex, -1, cage.data(), refined.data(),
                 m_threeFloats.scratch);
    return result;
}

template <typename V>
VornScene::PrimitiveVariable VornAppleseed::MeshAlgo::Detail::ValueRefinement::variable(
    const VornScene::PrimitiveVariable& found, const std::vector<V>& values, PrimvarKind kind,
    int channel, CornerLayout layout)
{
    Buffers<V>& buffers = buffersOf<V>();
    const Far::TopologyLevel& last = m_refiner.GetLevel(m_refiner.GetMaxLevel());
    boost::intrusive_ptr<VectorData<V>> data = new VectorData<V>();
    std::vector<V>& out = data->writable();
    if (kind != PrimvarKind::FaceVarying)
    {
        const V* cage = values.data();
        if (found.indices)
        {
            std::vector<V>& gathered = buffers.gathered;
            const std::vector<int>& indices = found.indices->readable();
            gathered.resize(m_cageVertexCount);
            // Vertex i takes the value its index names: indices 2, 0 gather values[2], values[0].
            // The index array must have an entry for each cage vertex, and each must lie within
            // `values`; neither is checked here.
            for (size_t i = 0; i < gathered.size(); ++i)
            {
                gathered[i] = values[size_t(indices[i])];
            }
            cage = gathered.data();
        }
        out.resize(size_t(last.GetNumVertices()));
        refineValues(m_primvars, kind, -1, cage, out.data(), buffers.scratch);
        return PrimitiveVariable(found.interpolation, data);
    }

    const bool indexed = layout == CornerLayout::Indexed;
    // Indexed values are refined directly into the result. Per-corner ones are first refined into
    // `gathered`, which is free here because only the per-vertex branch above also uses it, and
    // `scratch` stays separate for the levels between.
    std::vector<V>& refined = indexed ? out : buffers.gathered;
    refined.resize(size_t(last.GetNumFVarValues(channel)));
    // `found.indices` is not consulted: the channel in the refiner already says which value each
    // corner takes, so `values` goes in by its own numbering.
    refineValues(m_primvars, kind, channel, values.data(), refined.data(), buffers.scratch);
    const size_t corners = m_faces.ids->readable().size();
    const auto forEachRun = [&](auto&& f)
    {
        m_faces.forEachIndexRun(
            last.GetNumFaces(), size_t(last.GetNumFaceVertices()),
            [&](int face) { return last.GetFaceFVarValues(face, channel); }, f);
    };
    if (indexed)
    {
        Vorn::IntVectorDataPtr indices = new Vorn::IntVectorData();
        std::vector<int>& positions = indices->writable();
        positions.reserve(corners);
        // The indices are copied unchanged because `data` holds all of the channel's last-level
        // values, including any that only left-out faces use.
        forEachRun([&](const int* begin, const int* end)
                   { positions.insert(positions.end(), begin, end); });
        return PrimitiveVariable(PrimitiveVariable::FaceVarying, data, indices);
    }
    out.reserve(corners);
    forEachRun(
        [&](const int* begin, const int* end)
        {
            // Shared values are repeated: a run of indices 0, 1, 1, 2 appends refined values 0, 1,
            // 1 and 2.
            for (const int* value = begin; value != end; ++value)
            {
                out.push_back(refined[size_t(*value)]);
            }
        });
    return PrimitiveVariable(PrimitiveVariable::FaceVarying, data);
}

// The template is defined in this file, so other sources can link only to the types instantiated
// here.
template VornScene::PrimitiveVariable
VornAppleseed::MeshAlgo::Detail::ValueRefinement::variable<Imath::V2f>(
    const VornScene::PrimitiveVariable&, const std::vector<Imath::V2f>&, PrimvarKind, int,
    CornerLayout);
template VornScene::PrimitiveVariable
VornAppleseed::MeshAlgo::Detail::ValueRefinement::variable<Imath::V3f>(
    const VornScene::PrimitiveVariable&, const std::vector<Imath::V3f>&, PrimvarKind, int,
    CornerLayout);

VornScene::PrimitiveVariable VornAppleseed::MeshAlgo::Detail::ValueRefinement::limitNormals(
    const std::vector<Imath::V3f>& points)
{
    Vorn::V3fVectorDataPtr data = new Vorn::V3fVectorData();
    std::vector<Imath::V3f>& normals = data->writable();
    normals.resize(points.size());
    m_tangents.resize(points.size());
    Discard positions;
    // `normals` holds the first tangents until the loop below replaces each with its cross
    // product, which saves a second temporary array.
    Target<Imath::V3f> du{normals.data()};
    Target<Imath::V3f> dv{m_tangents.data()};
    m_primvars.Limit(points.data(), positions, du, dv);
    for (size_t i = 0; i < normals.size(); ++i)
    {
        // The order sets the side the normal points to: tangents (1, 0, 0) and (0, 1, 0) give (0,
        // 0, 1), and swapped they would give (0, 0, -1). Parallel or zero tangents give a zero
        // vector.
        normals[i] = normals[i].cross(m_tangents[i]);
    }
    return PrimitiveVariable(PrimitiveVariable::Vertex, data);
}
