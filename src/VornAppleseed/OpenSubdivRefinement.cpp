#include "OpenSubdivRefinement.h"

#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using VornScene::PrimitiveVariable;
namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// Read through the plain typed-data classes, as the conversion does: they have the type ids of
// the geometric ones.
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;
using V2fValues = Vorn::TypedData<std::vector<Imath::V2f>>;

const char* const WarningContext = "ToAppleseedMeshConverter::doConversion";

void warn(const boost::format& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, WarningContext, message);
}

// --- The cage, as OpenSubdiv's topology refiner is made of it -----------------------------------

// A face-varying channel: the value of each of the mesh's corners, through an index array or, for
// values stored one per corner, at the corner's own position.
struct Channel
{
    const int* indices;
    int valueCount;
};

struct Cage
{
    const VornScene::MeshPrimitive& mesh;
    // The refiner's base vertices: one more than the largest vertex id.
    int vertexCount;
    std::vector<Channel> channels;
    // Crease edges whose two vertices share no edge of the mesh: how many, and the first.
    mutable size_t missingCreaseEdges = 0;
    mutable int firstMissing[2] = {0, 0};
};

} // namespace

// The factory's steps for the toolkit's mesh, filled straight from its arrays. Nothing here reports
// through OpenSubdiv's process-wide error callback: what it would refuse is refused before.
namespace OpenSubdiv
{
namespace OPENSUBDIV_VERSION
{
namespace Far
{

template <>
bool TopologyRefinerFactory<Cage>::resizeComponentTopology(TopologyRefiner& refiner,
                                                           const Cage& cage)
{
    const std::vector<int>& sizes = cage.mesh.verticesPerFace()->readable();
    setNumBaseVertices(refiner, cage.vertexCount);
    setNumBaseFaces(refiner, int(sizes.size()));
    for (size_t face = 0; face < sizes.size(); ++face)
    {
        setNumBaseFaceVertices(refiner, Index(face), sizes[face]);
    }
    return true;
}

template <>
bool TopologyRefinerFactory<Cage>::assignComponentTopology(TopologyRefiner& refiner,
                                                           const Cage& cage)
{
    const int* ids = cage.mesh.vertexIds()->readable().data();
    const int faceCount = getNumBaseFaces(refiner);
    for (Index face = 0; face < faceCount; ++face)
    {
        IndexArray vertices = getBaseFaceVertices(refiner, face);
        for (int k = 0; k < vertices.size(); ++k)
        {
            vertices[k] = *ids++;
        }
    }
    return true;
}

template <>
bool TopologyRefinerFactory<Cage>::assignComponentTags(TopologyRefiner& refiner, const Cage& cage)
{
    // The toolkit checked every crease and corner id against the vertices when they were set.
    const VornScene::MeshPrimitive& mesh = cage.mesh;
    const std::vector<int>& lengths = mesh.creaseLengths()->readable();
    const int* ids = mesh.creaseIds()->readable().data();
    size_t edge = 0;
    for (size_t crease = 0; crease < lengths.size(); ++crease)
    {
        for (int k = 0; k + 1 < lengths[crease]; ++k, ++edge)
        {
            const Index found = findBaseEdge(refiner, ids[k], ids[k + 1]);
            if (found == INDEX_INVALID)
            {
                if (cage.missingCreaseEdges++ == 0)
                {
                    cage.firstMissing[0] = ids[k];
                    cage.firstMissing[1] = ids[k + 1];
                }
                continue;
            }
            setBaseEdgeSharpness(refiner, found, mesh.creaseEdgeSharpness(crease, edge));
        }
        ids += lengths[crease];
    }
    const std::vector<int>& corners = mesh.cornerIds()->readable();
    const std::vector<float>& sharpnesses = mesh.cornerSharpnesses()->readable();
    for (size_t i = 0; i < corners.size(); ++i)
    {
        setBaseVertexSharpness(refiner, corners[i], sharpnesses[i]);
    }
    return true;
}

template <>
bool TopologyRefinerFactory<Cage>::assignFaceVaryingTopology(TopologyRefiner& refiner,
                                                             const Cage& cage)
{
    const int faceCount = getNumBaseFaces(refiner);
    for (const Channel& channel : cage.channels)
    {
        const int c = createBaseFVarChannel(refiner, channel.valueCount);
        int corner = 0;
        for (Index face = 0; face < faceCount; ++face)
        {
            IndexArray values = getBaseFaceFVarValues(refiner, face, c);
            for (int k = 0; k < values.size(); ++k, ++corner)
            {
                values[k] = channel.indices ? channel.indices[corner] : corner;
            }
        }
    }
    return true;
}

template <>
void TopologyRefinerFactory<Cage>::reportInvalidTopology(TopologyError, const char*, const Cage&)
{
    // Called only when full validation is asked for, which it is not.
}

} // namespace Far
} // namespace OPENSUBDIV_VERSION
} // namespace OpenSubdiv

namespace
{

// --- Buffers as the primvar refiner reads and writes them --------------------------------------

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

enum class Spread
{
    // Interpolated with the surface's rules, as "P".
    Vertex,
    // Interpolated linearly between vertices.
    Varying,
    // Through a face-varying channel.
    FaceVarying,
};

// Refines values of the cage (one per base vertex, or per value of `channel`) to the last level,
// into `out` (as many values as the last level has). The levels between go back and forth between
// the two halves of `scratch`.
template <typename V>
void refineValues(const Far::PrimvarRefiner& primvars, Spread spread, int channel, const V* cage,
                  V* out, std::vector<V>& scratch)
{
    const Far::TopologyRefiner& refiner = primvars.GetTopologyRefiner();
    const int last = refiner.GetMaxLevel();
    const auto countAt = [&](int level)
    {
        const Far::TopologyLevel& values = refiner.GetLevel(level);
        return size_t(spread == Spread::FaceVarying ? values.GetNumFVarValues(channel)
                                                    : values.GetNumVertices());
    };
    // Each level has more values than the one before, so the level before the last has the most.
    const size_t half = last > 1 ? countAt(last - 1) : 0;
    if (scratch.size() < 2 * half)
    {
        scratch.resize(2 * half);
    }
    const V* source = cage;
    for (int level = 1; level <= last; ++level)
    {
        V* written = level == last ? out : scratch.data() + size_t(level % 2) * half;
        Target<V> target{written};
        switch (spread)
        {
        case Spread::Vertex:
            primvars.Interpolate(level, source, target);
            break;
        case Spread::Varying:
            primvars.InterpolateVarying(level, source, target);
            break;
        case Spread::FaceVarying:
            primvars.InterpolateFaceVarying(level, source, target, channel);
            break;
        }
        source = written;
    }
}

// --- The variables the conversion reads ----------------------------------------------------------

// What the conversion takes of one variable, and what the refinement does with it.
struct ReadVariable
{
    const char* name;
    // What the conversion would have generated from it, for the warnings.
    const char* generated;
    bool acceptsFaceVarying;
};

const ReadVariable TexCoords = {"uv", "uvs", true};
const ReadVariable Normals = {"N", "normals", true};
const ReadVariable Tangents = {"uTangent", "tangents", false};

enum class Action
{
    // Not on the mesh.
    Absent,
    // Carried to the refined mesh as it is: of a type or interpolation the conversion does not
    // take, which it then reports (or skips) exactly as for the cage.
    Carry,
    // Left out, after a warning: its values or indices do not cover the cage.
    Drop,
    Refine,
    // "N" only, when the cage has none: from the limit surface.
    Limit,
};

// How one variable of the first sample is refined; the keys follow it.
struct Plan
{
    Action action = Action::Absent;
    PrimitiveVariable::Interpolation interpolation = PrimitiveVariable::Invalid;
    Spread spread = Spread::Vertex;
    int channel = -1;
    // The index array of a face-varying channel; keys must hold the same.
    const Vorn::IntVectorData* indices = nullptr;
};

const PrimitiveVariable* findVariable(const VornScene::Primitive& primitive, const char* name)
{
    const auto it = primitive.variables.find(name);
    return it == primitive.variables.end() ? nullptr : &it->second;
}

// The vector the conversion would read of a variable: null for any other type (it takes "uv" of
// the exact two-float type only, "N" and "uTangent" of three-float vector data).
template <typename V>
const std::vector<V>* valuesOf(const PrimitiveVariable& found)
{
    const Vorn::Data* data = found.data.get();
    if constexpr (std::is_same_v<V, Imath::V2f>)
    {
        return data && data->typeId() == Vorn::V2fVectorDataTypeId
                   ? &static_cast<const V2fValues*>(data)->readable()
                   : nullptr;
    }
    else
    {
        const V3fValues* typed = Vorn::runTimeCast<V3fValues>(data);
        return typed ? &typed->readable() : nullptr;
    }
}

// Why `values` values read through `indices` (when there are some) cannot give one to each of
// `needed` elements; empty when they can.
std::string coverageProblem(size_t values, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return values < needed
                   ? str(boost::format("has %1% values where %2% are needed") % values % needed)
                   : std::string();
    }
    const std::vector<int>& positions = indices->readable();
    if (positions.size() < needed)
    {
        return str(boost::format("has %1% indices where %2% are needed") % positions.size() %
                   needed);
    }
    for (size_t i = 0; i < needed; ++i)
    {
        if (positions[i] < 0 || size_t(positions[i]) >= values)
        {
            return str(boost::format("has index %1% at position %2% outside its %3% values") %
                       positions[i] % i % values);
        }
    }
    return std::string();
}

bool isPerVertex(PrimitiveVariable::Interpolation interpolation)
{
    return interpolation == PrimitiveVariable::Vertex ||
           interpolation == PrimitiveVariable::Varying;
}

// The topology the variables are checked against.
struct Counts
{
    size_t vertices;
    size_t corners;
};

// Why `found`'s values of type V cannot be refined on the cage; empty when they can.
template <typename V>
std::string refinementProblem(const PrimitiveVariable& found, const Counts& counts)
{
    const std::vector<V>& values = *valuesOf<V>(found);
    return coverageProblem(values.size(), found.indices.get(),
                           isPerVertex(found.interpolation) ? counts.vertices : counts.corners);
}

// Decides what becomes of `variable` of the first sample, warning when it is left out, and adds
// the face-varying channel it needs to `cage`.
template <typename V>
Plan plan(const ReadVariable& variable, const VornScene::MeshPrimitive& mesh, const Counts& counts,
          Cage& cage)
{
    Plan result;
    const PrimitiveVariable* found = findVariable(mesh, variable.name);
    if (!found)
    {
        return result;
    }
    result.interpolation = found->interpolation;
    const bool faceVarying = found->interpolation == PrimitiveVariable::FaceVarying;
    if (!valuesOf<V>(*found) ||
        !(isPerVertex(found->interpolation) || (faceVarying && variable.acceptsFaceVarying)))
    {
        result.action = Action::Carry;
        return result;
    }
    const std::string problem = refinementProblem<V>(*found, counts);
    if (!problem.empty())
    {
        warn(boost::format("Variable \"%1%\" %2% - not generating %3%.") % variable.name % problem %
             variable.generated);
        result.action = Action::Drop;
        return result;
    }
    result.action = Action::Refine;
    result.spread = found->interpolation == PrimitiveVariable::Vertex    ? Spread::Vertex
                    : found->interpolation == PrimitiveVariable::Varying ? Spread::Varying
                                                                         : Spread::FaceVarying;
    if (faceVarying)
    {
        const size_t valueCount = valuesOf<V>(*found)->size();
        result.channel = int(cage.channels.size());
        result.indices = found->indices.get();
        cage.channels.push_back(
            {result.indices ? result.indices->readable().data() : nullptr,
             int(std::min<size_t>(valueCount, size_t(std::numeric_limits<int>::max())))});
    }
    return result;
}

// --- The refined meshes ------------------------------------------------------------------------

// The last level's faces as toolkit arrays, shared by every refined sample: holes (the boundary
// faces that Boundary::None leaves out) are skipped.
struct RefinedFaces
{
    Vorn::IntVectorDataPtr sizes = new Vorn::IntVectorData();
    Vorn::IntVectorDataPtr ids = new Vorn::IntVectorData();
    // The kept faces, in order.
    std::vector<int> faces;
};

RefinedFaces refinedFaces(const Far::TopologyLevel& level, bool hasHoles)
{
    RefinedFaces result;
    std::vector<int>& sizes = result.sizes->writable();
    std::vector<int>& ids = result.ids->writable();
    const int faceCount = level.GetNumFaces();
    sizes.reserve(size_t(faceCount));
    ids.reserve(size_t(level.GetNumFaceVertices()));
    result.faces.reserve(size_t(faceCount));
    for (int face = 0; face < faceCount; ++face)
    {
        if (hasHoles && level.IsFaceHole(face))
        {
            continue;
        }
        const Far::ConstIndexArray vertices = level.GetFaceVertices(face);
        sizes.push_back(vertices.size());
        ids.insert(ids.end(), vertices.begin(), vertices.end());
        result.faces.push_back(face);
    }
    return result;
}

// Working memory of the refinement, kept across variables and samples: for values of type V, the
// levels between cage and last level, and per-vertex values gathered through an index array.
template <typename V>
struct Buffers
{
    std::vector<V> scratch;
    std::vector<V> gathered;
};

struct WorkingMemory
{
    Buffers<Imath::V2f> twoFloats;
    Buffers<Imath::V3f> threeFloats;
    // The second limit tangents.
    std::vector<Imath::V3f> tangents;

    template <typename V>
    Buffers<V>& of()
    {
        if constexpr (std::is_same_v<V, Imath::V2f>)
        {
            return twoFloats;
        }
        else
        {
            return threeFloats;
        }
    }
};

// What one sample is refined with.
struct Refinement
{
    const Far::TopologyRefiner& refiner;
    const Far::PrimvarRefiner& primvars;
    const RefinedFaces& faces;
    size_t vertexCount;
    WorkingMemory& memory;
};

template <typename V>
using VectorData =
    std::conditional_t<std::is_same_v<V, Imath::V2f>, Vorn::V2fVectorData, Vorn::V3fVectorData>;

// The refined variable of `found` (checked by plan() for the first sample, by keyVariable() for
// the others): its values are written straight into the new variable's data.
template <typename V>
PrimitiveVariable refineVariable(const ReadVariable& variable, const PrimitiveVariable& found,
                                 const Plan& plan, const Refinement& refinement)
{
    const std::vector<V>& values = *valuesOf<V>(found);
    const Far::TopologyLevel& last = refinement.refiner.GetLevel(refinement.refiner.GetMaxLevel());
    boost::intrusive_ptr<VectorData<V>> data = new VectorData<V>();
    std::vector<V>& out = data->writable();
    if (plan.spread != Spread::FaceVarying)
    {
        // Per-vertex values read through an index array are gathered one per vertex first.
        const V* cage = values.data();
        if (found.indices)
        {
            std::vector<V>& gathered = refinement.memory.of<V>().gathered;
            const std::vector<int>& indices = found.indices->readable();
            gathered.resize(refinement.vertexCount);
            for (size_t i = 0; i < gathered.size(); ++i)
            {
                gathered[i] = values[size_t(indices[i])];
            }
            cage = gathered.data();
        }
        out.resize(size_t(last.GetNumVertices()));
        refineValues(refinement.primvars, plan.spread, -1, cage, out.data(),
                     refinement.memory.of<V>().scratch);
        return PrimitiveVariable(found.interpolation, data);
    }

    std::vector<V>& refined = &variable == &TexCoords ? out : refinement.memory.of<V>().gathered;
    refined.resize(size_t(last.GetNumFVarValues(plan.channel)));
    refineValues(refinement.primvars, plan.spread, plan.channel, values.data(), refined.data(),
                 refinement.memory.of<V>().scratch);
    const std::vector<int>& faces = refinement.faces.faces;
    if (&variable == &TexCoords)
    {
        // Kept indexed, as the channel gives them.
        Vorn::IntVectorDataPtr indices = new Vorn::IntVectorData();
        std::vector<int>& positions = indices->writable();
        positions.reserve(refinement.faces.ids->readable().size());
        for (const int face : faces)
        {
            const Far::ConstIndexArray corners = last.GetFaceFVarValues(face, plan.channel);
            positions.insert(positions.end(), corners.begin(), corners.end());
        }
        return PrimitiveVariable(PrimitiveVariable::FaceVarying, data, indices);
    }
    // The conversion reads face-varying directions one per corner, without an index array.
    out.reserve(refinement.faces.ids->readable().size());
    for (const int face : faces)
    {
        for (const int value : last.GetFaceFVarValues(face, plan.channel))
        {
            out.push_back(refined[size_t(value)]);
        }
    }
    return PrimitiveVariable(PrimitiveVariable::FaceVarying, data);
}

// "N" from the limit surface at the refined vertices `points`: the cross product of the limit
// tangents, left for the conversion to normalise by its rule.
PrimitiveVariable limitNormals(const std::vector<Imath::V3f>& points, const Refinement& refinement)
{
    Vorn::V3fVectorDataPtr data = new Vorn::V3fVectorData();
    std::vector<Imath::V3f>& normals = data->writable();
    normals.resize(points.size());
    std::vector<Imath::V3f>& tangents = refinement.memory.tangents;
    tangents.resize(points.size());
    Discard positions;
    Target<Imath::V3f> du{normals.data()};
    Target<Imath::V3f> dv{tangents.data()};
    refinement.primvars.Limit(points.data(), positions, du, dv);
    for (size_t i = 0; i < normals.size(); ++i)
    {
        normals[i] = normals[i].cross(tangents[i]);
    }
    return PrimitiveVariable(PrimitiveVariable::Vertex, data);
}

// Throws unless a key's `found` (of the type the conversion reads) can be refined as the first
// sample's variable was: the same interpolation, for face-varying values the same channel (the same
// index array, or none), and values that cover the cage.
template <typename V>
void checkKeyVariable(const ReadVariable& variable, const PrimitiveVariable& found,
                      const Plan& plan, const Counts& counts)
{
    const bool sameChannel =
        plan.spread != Spread::FaceVarying ||
        (found.indices ? plan.indices && found.indices->isEqualTo(plan.indices) : !plan.indices);
    if (found.interpolation != plan.interpolation || !sameChannel ||
        !refinementProblem<V>(found, counts).empty())
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "different interpolation than first deformation "
                                            "sample.") %
                              variable.name);
    }
}

const char* const NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";

const std::vector<Imath::V3f>& vertexPositions(const VornScene::Primitive& primitive)
{
    const V3fValues* p = primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    return p->readable();
}

// OpenSubdiv's limit on the faces and edges around one vertex and on the vertices of a face.
constexpr size_t ValenceLimit = OpenSubdiv::Vtr::VALENCE_LIMIT;

// False, after a warning, when OpenSubdiv would refuse the cage's faces: a face of more vertices
// than it takes, or a vertex in so many faces that its edges might outnumber what it takes (each
// corner brings at most two edges).
bool withinValenceLimits(const VornScene::MeshPrimitive& mesh, size_t vertexCount)
{
    for (const int size : mesh.verticesPerFace()->readable())
    {
        if (size_t(size) > ValenceLimit)
        {
            warn(boost::format("Mesh has a face of %1% vertices, more than the %2% that "
                               "subdivision takes - converted without refining.") %
                 size % ValenceLimit);
            return false;
        }
    }
    std::vector<std::uint32_t> corners(vertexCount, 0);
    for (const int id : mesh.vertexIds()->readable())
    {
        if (++corners[size_t(id)] > ValenceLimit / 2)
        {
            warn(boost::format("Mesh has vertex %1% in more than %2% face corners, more than "
                               "subdivision takes - converted without refining.") %
                 id % (ValenceLimit / 2));
            return false;
        }
    }
    return true;
}

// OpenSubdiv's rule for each of the options' rules, in the order of their enumerations.
constexpr Sdc::Options::VtxBoundaryInterpolation BoundaryRules[] = {
    Sdc::Options::VTX_BOUNDARY_NONE, Sdc::Options::VTX_BOUNDARY_EDGE_ONLY,
    Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER};
constexpr Sdc::Options::FVarLinearInterpolation FaceVaryingRules[] = {
    Sdc::Options::FVAR_LINEAR_NONE,          Sdc::Options::FVAR_LINEAR_CORNERS_ONLY,
    Sdc::Options::FVAR_LINEAR_CORNERS_PLUS1, Sdc::Options::FVAR_LINEAR_CORNERS_PLUS2,
    Sdc::Options::FVAR_LINEAR_BOUNDARIES,    Sdc::Options::FVAR_LINEAR_ALL};

// The rule of `value`, an enumerator of `rules`' enumeration; throws for a value outside it.
template <typename Rule, size_t N, typename Value>
Rule ruleOf(const Rule (&rules)[N], Value value, const char* what)
{
    const auto index = static_cast<std::underlying_type_t<Value>>(value);
    if (index < 0 || size_t(index) >= N)
    {
        throw Vorn::Exception(boost::format("Subdivision %1% rule %2% is unknown.") % what % index);
    }
    return rules[index];
}

Sdc::Options schemeOptions(const VornAppleseed::SubdivisionOptions& options)
{
    Sdc::Options result;
    result.SetVtxBoundaryInterpolation(ruleOf(BoundaryRules, options.boundary, "boundary"));
    result.SetFVarLinearInterpolation(
        ruleOf(FaceVaryingRules, options.faceVarying, "face-varying"));
    return result;
}

// Warns of the cage's non-manifold edges and vertices (vertices of no face aside), which
// OpenSubdiv makes sharp, and of crease edges it could not find.
void warnTopology(const Far::TopologyLevel& base, const Cage& cage)
{
    size_t edges = 0;
    for (int edge = 0; edge < base.GetNumEdges(); ++edge)
    {
        edges += base.IsEdgeNonManifold(edge) ? 1 : 0;
    }
    size_t vertices = 0;
    for (int vertex = 0; vertex < base.GetNumVertices(); ++vertex)
    {
        vertices += base.IsVertexNonManifold(vertex) && base.GetVertexFaces(vertex).size() > 0;
    }
    if (edges > 0 || vertices > 0)
    {
        warn(boost::format("Mesh is not manifold at %1% edges and %2% vertices - refined with them "
                           "made sharp.") %
             edges % vertices);
    }
    if (cage.missingCreaseEdges > 0)
    {
        warn(boost::format("Mesh has %1% crease edges between vertices that share no edge, the "
                           "first from vertex %2% to vertex %3% - refined without them.") %
             cage.missingCreaseEdges % cage.firstMissing[0] % cage.firstMissing[1]);
    }
}

// What the refined meshes carry of one variable the conversion reads.
struct VariablePlans
{
    Plan uv;
    Plan normals;
    Plan tangents;
};

} // namespace

std::vector<Vorn::ObjectPtr> VornAppleseed::MeshAlgo::Detail::refineWithOpenSubdiv(
    const std::vector<const VornScene::MeshPrimitive*>& samples, const SubdivisionOptions& options)
{
    const Sdc::Options scheme = schemeOptions(options);
    const VornScene::MeshPrimitive& first = *samples[0];
    const std::vector<Imath::V3f>& points = vertexPositions(first);
    // The base vertices: one more than the largest vertex id (the toolkit refuses negative ids).
    const size_t vertexCount = first.variableSize(PrimitiveVariable::Vertex);
    if (vertexCount > points.size())
    {
        throw Vorn::Exception(boost::format("MeshPrimitive vertex id %1% is out of range: \"P\" "
                                            "primitive variable has %2% values.") %
                              (vertexCount - 1) % points.size());
    }
    for (size_t i = 1; i < samples.size(); ++i)
    {
        if (vertexPositions(*samples[i]).size() != points.size())
        {
            throw Vorn::Exception("MeshPrimitive \"P\" primitive variable has different number of "
                                  "values than first deformation sample.");
        }
    }
    const size_t corners = first.vertexIds()->readable().size();
    if (first.numFaces() == 0)
    {
        return {};
    }
    // Each level splits a face of n corners into n quads: the first level makes one face per
    // corner, every further level four per face. OpenSubdiv indexes the corners with an int.
    const size_t faceLimit = size_t(std::numeric_limits<int>::max()) / 4;
    const std::uint64_t refinedCount = std::uint64_t(corners) << (2 * (options.level - 1));
    if (refinedCount > faceLimit || vertexCount > faceLimit)
    {
        throw Vorn::Exception(boost::format("Subdivision level %1% would make %2% faces, more than "
                                            "the %3% that can be indexed.") %
                              options.level % refinedCount % faceLimit);
    }
    if (!withinValenceLimits(first, vertexCount))
    {
        return {};
    }

    Cage cage{first, int(vertexCount), {}};
    const Counts counts = {vertexCount, corners};
    const VariablePlans plans = {plan<Imath::V2f>(TexCoords, first, counts, cage),
                                 plan<Imath::V3f>(Normals, first, counts, cage),
                                 plan<Imath::V3f>(Tangents, first, counts, cage)};
    const bool limit = plans.normals.action == Action::Absent;

    using Factory = Far::TopologyRefinerFactory<Cage>;
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(cage, Factory::Options(Sdc::SCHEME_CATMARK, scheme)));
    if (!refiner)
    {
        throw Vorn::Exception("OpenSubdiv could not build the mesh's topology.");
    }
    warnTopology(refiner->GetLevel(0), cage);
    Far::TopologyRefiner::UniformOptions uniform(options.level);
    // The limit's tangents need the last level's edges too.
    uniform.fullTopologyInLastLevel = limit;
    refiner->RefineUniform(uniform);

    const Far::PrimvarRefiner primvars(*refiner);
    const RefinedFaces faces = refinedFaces(refiner->GetLevel(options.level), refiner->HasHoles());
    WorkingMemory memory;
    const Refinement refinement = {*refiner, primvars, faces, vertexCount, memory};
    const Plan& normals = plans.normals;
    const Plan& tangentPlan = plans.tangents;

    std::vector<Vorn::ObjectPtr> result;
    result.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const VornScene::MeshPrimitive& sample = *samples[i];
        Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData();
        std::vector<Imath::V3f>& refinedPoints = p->writable();
        refinedPoints.resize(size_t(refiner->GetLevel(options.level).GetNumVertices()));
        refineValues(primvars, Spread::Vertex, -1, vertexPositions(sample).data(),
                     refinedPoints.data(), memory.threeFloats.scratch);
        VornScene::MeshPrimitivePtr refined =
            new VornScene::MeshPrimitive(faces.sizes, faces.ids, "linear", p);

        // What the conversion reads of the variable, for the first sample as plan() decided; a key
        // follows the first sample where that refined it (its uvs are not read at all). A key
        // without the variable, or with it of another type, is left for the conversion to refuse.
        const auto carry = [&](const ReadVariable& variable, const Plan& plan, auto value)
        {
            using V = decltype(value);
            const PrimitiveVariable* found = findVariable(sample, variable.name);
            if (!found)
            {
                return;
            }
            if (plan.action == Action::Carry || !valuesOf<V>(*found))
            {
                refined->variables[variable.name] = *found;
                return;
            }
            if (plan.action != Action::Refine)
            {
                return;
            }
            if (i > 0)
            {
                checkKeyVariable<V>(variable, *found, plan, counts);
            }
            refined->variables[variable.name] =
                refineVariable<V>(variable, *found, plan, refinement);
        };
        if (i == 0)
        {
            carry(TexCoords, plans.uv, Imath::V2f());
        }
        if (limit)
        {
            refined->variables["N"] = limitNormals(refinedPoints, refinement);
        }
        else if (i == 0 || normals.action == Action::Refine)
        {
            carry(Normals, normals, Imath::V3f());
        }
        if (i == 0 || tangentPlan.action == Action::Refine)
        {
            carry(Tangents, tangentPlan, Imath::V3f());
        }
        result.push_back(refined);
    }
    return result;
}
