#include "OpenSubdivTopology.h"

#include "MeshConversion.h"
#include "MessageText.h"
#include "VariableChecks.h"

#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"

#include <opensubdiv/far/topologyRefinerFactory.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace
{

using VornAppleseed::MeshAlgo::Detail::Cage;
using VornAppleseed::MeshAlgo::Detail::FaceVaryingChannel;
namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

using VornAppleseed::MessageText::compose;

void warn(const std::string& message)
{
    VornAppleseed::Detail::warnUnder(VornAppleseed::MeshAlgo::Detail::WarningContext, message);
}

// What the factory reads: the cage, and what it finds missing on the way.
struct CageReading
{
    // Held by reference, so the cage must outlive the reading.
    const Cage& cage;
    // Crease edges whose two vertices share no edge of the mesh: how many, and the first.
    mutable size_t missingCreaseEdges = 0;
    // Mutable, like the count, because the factory hands its steps a const reading. Meaningful
    // only when the count is above zero, as 0 is also a valid vertex id.
    mutable int firstMissing[2] = {0, 0};
};

} // namespace

// The factory's steps for the toolkit's mesh, filled straight from its arrays.
namespace OpenSubdiv
{
namespace OPENSUBDIV_VERSION
{
namespace Far
{

// Gives sizes only: the factory allocates its arrays from them before it asks for any vertex, so
// they must agree with what the next step writes.
template <>
bool TopologyRefinerFactory<CageReading>::resizeComponentTopology(TopologyRefiner& refiner,
                                                                  const CageReading& reading)
{
    const std::vector<int>& sizes = reading.cage.mesh.verticesPerFace()->readable();
    setNumBaseVertices(refiner, reading.cage.vertexCount);
    setNumBaseFaces(refiner, int(sizes.size()));
    for (size_t face = 0; face < sizes.size(); ++face)
    {
        setNumBaseFaceVertices(refiner, Index(face), sizes[face]);
    }
    return true;
}

// Edges are not supplied; the factory derives them from these face vertices, which is what lets
// the crease lookup of the next step work.
template <>
bool TopologyRefinerFactory<CageReading>::assignComponentTopology(TopologyRefiner& refiner,
                                                                  const CageReading& reading)
{
    const int* ids = reading.cage.mesh.vertexIds()->readable().data();
    const int faceCount = getNumBaseFaces(refiner);
    for (Index face = 0; face < faceCount; ++face)
    {
        IndexArray vertices = getBaseFaceVertices(refiner, face);
        for (int k = 0; k < vertices.size(); ++k)
        {
            // The ids are one flat run over all faces: with sizes 4 and 3, the first face takes
            // ids 0 to 3 and the second 4 to 6.
            vertices[k] = *ids++;
        }
    }
    return true;
}

template <>
bool TopologyRefinerFactory<CageReading>::assignComponentTags(TopologyRefiner& refiner,
                                                              const CageReading& reading)
{
    // The toolkit checked every crease and corner id against the vertices when they were set.
    const VornScene::MeshPrimitive& mesh = reading.cage.mesh;
    const std::vector<int>& lengths = mesh.creaseLengths()->readable();
    const int* ids = mesh.creaseIds()->readable().data();
    // Counts edges across all creases and is not reset: with lengths 3 and 2, the first crease has
    // edges 0 and 1 and the second has edge 2.
    size_t edge = 0;
    for (size_t crease = 0; crease < lengths.size(); ++crease)
    {
        // A crease of n vertices has n - 1 edges, so one of length 0 or 1 sharpens nothing.
        for (int k = 0; k + 1 < lengths[crease]; ++k, ++edge)
        {
            const Index found = findBaseEdge(refiner, ids[k], ids[k + 1]);
            if (found == INDEX_INVALID)
            {
                if (reading.missingCreaseEdges++ == 0)
                {
                    reading.firstMissing[0] = ids[k];
                    reading.firstMissing[1] = ids[k + 1];
                }
                // The loop header still advances `edge`, so the edges after a missing one keep
                // their own sharpness.
                continue;
            }
            setBaseEdgeSharpness(refiner, found, mesh.creaseEdgeSharpness(crease, edge));
        }
        // Steps over the whole crease, last vertex included, so that its end is not joined to the
        // start of the next.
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
bool TopologyRefinerFactory<CageReading>::assignFaceVaryingTopology(TopologyRefiner& refiner,
                                                                    const CageReading& reading)
{
    const int faceCount = getNumBaseFaces(refiner);
    for (const FaceVaryingChannel& channel : reading.cage.channels)
    {
        // Channels are created in the order of `cage.channels`, so a position in that list is also
        // the channel number used later to refine the values.
        const int c = createBaseFVarChannel(refiner, channel.valueCount);
        int corner = 0;
        for (Index face = 0; face < faceCount; ++face)
        {
            IndexArray values = getBaseFaceFVarValues(refiner, face, c);
            for (int k = 0; k < values.size(); ++k, ++corner)
            {
                // Without indices each corner has a value of its own: in a mesh of two quads the
                // second takes values 4 to 7, so the quads share none and their common edge is a
                // seam for this channel.
                values[k] = channel.indices ? channel.indices[corner] : corner;
            }
        }
    }
    return true;
}

template <>
void TopologyRefinerFactory<CageReading>::reportInvalidTopology(TopologyError, const char*,
                                                                const CageReading&)
{
    // Called only when full validation is asked for, which it is not.
}

} // namespace Far
} // namespace OPENSUBDIV_VERSION
} // namespace OpenSubdiv

namespace
{

// OpenSubdiv's limit on the faces and edges around one vertex and on the vertices of a face.
constexpr size_t ValenceLimit = OpenSubdiv::Vtr::VALENCE_LIMIT;

// The most faces around a vertex that OpenSubdiv's Catmull-Clark rule for a smooth vertex can
// weigh: it takes the square of their count as an int, and 46340 is the largest count whose
// square fits. The face point of a face of n vertices, made at level 1, is a vertex of n faces,
// weighed when level 2 is made; a vertex of the cage is in at most ValenceLimit / 2 faces, which
// the corner limit below keeps within this one.
constexpr size_t WeighedValence = 46340;
static_assert(WeighedValence * WeighedValence <= size_t(std::numeric_limits<int>::max()) &&
                  (WeighedValence + 1) * (WeighedValence + 1) >
                      size_t(std::numeric_limits<int>::max()),
              "the largest count whose square fits an int");
static_assert(ValenceLimit / 2 <= WeighedValence, "the cage's vertices are weighed too");

using Boundary = VornAppleseed::SubdivisionOptions::Boundary;
using FaceVaryingLinear = VornAppleseed::SubdivisionOptions::FaceVaryingLinear;

// One of the options' rules and OpenSubdiv's rule for it.
template <typename Ours, typename Theirs>
struct Rule
{
    Ours ours;
    Theirs theirs;
};

constexpr Rule<Boundary, Sdc::Options::VtxBoundaryInterpolation> BoundaryRules[] = {
    {Boundary::None, Sdc::Options::VTX_BOUNDARY_NONE},
    {Boundary::EdgesOnly, Sdc::Options::VTX_BOUNDARY_EDGE_ONLY},
    {Boundary::EdgesAndCorners, Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER}};
constexpr Rule<FaceVaryingLinear, Sdc::Options::FVarLinearInterpolation> FaceVaryingRules[] = {
    {FaceVaryingLinear::None, Sdc::Options::FVAR_LINEAR_NONE},
    {FaceVaryingLinear::CornersOnly, Sdc::Options::FVAR_LINEAR_CORNERS_ONLY},
    {FaceVaryingLinear::CornersPlusOne, Sdc::Options::FVAR_LINEAR_CORNERS_PLUS1},
    {FaceVaryingLinear::CornersPlusTwo, Sdc::Options::FVAR_LINEAR_CORNERS_PLUS2},
    {FaceVaryingLinear::Boundaries, Sdc::Options::FVAR_LINEAR_BOUNDARIES},
    {FaceVaryingLinear::All, Sdc::Options::FVAR_LINEAR_ALL}};

// Whether row i of `rules` is our enumerator of value i, for every row: ruleOf() looks rules up
// by value.
template <typename Ours, typename Theirs, size_t N>
constexpr bool inValueOrder(const Rule<Ours, Theirs> (&rules)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        if (static_cast<size_t>(rules[i].ours) != i)
        {
            return false;
        }
    }
    return true;
}

static_assert(inValueOrder(BoundaryRules), "the boundary rules must follow their enumeration");
static_assert(inValueOrder(FaceVaryingRules),
              "the face-varying rules must follow their enumeration");

// OpenSubdiv's rule for `value`, one of `rules`' enumerators; throws for a value outside them.
template <typename Ours, typename Theirs, size_t N>
Theirs ruleOf(const Rule<Ours, Theirs> (&rules)[N], Ours value, const char* what)
{
    const auto index = static_cast<std::underlying_type_t<Ours>>(value);
    if (index < 0 || size_t(index) >= N)
    {
        throw Vorn::Exception(compose("Subdivision ", what, " rule ", index, " is unknown."));
    }
    return rules[index].theirs;
}

// Warns of the cage's non-manifold edges and vertices (vertices of no face aside), and of the
// crease edges the factory could not find.
void warnTopology(const Far::TopologyLevel& base, const CageReading& reading)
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
        warn(compose("Mesh is not manifold at ", edges, " edges and ", vertices,
                     " vertices - refined with them made sharp."));
    }
    if (reading.missingCreaseEdges > 0)
    {
        warn(compose("Mesh has ", reading.missingCreaseEdges,
                     " crease edges between vertices that share no edge, the first from vertex ",
                     reading.firstMissing[0], " to vertex ", reading.firstMissing[1],
                     " - refined without them."));
    }
}

} // namespace

OpenSubdiv::Sdc::Options
VornAppleseed::MeshAlgo::Detail::schemeOptions(const SubdivisionOptions& options)
{
    // Options not set here, such as the creasing method, keep OpenSubdiv's defaults.
    Sdc::Options result;
    result.SetVtxBoundaryInterpolation(ruleOf(BoundaryRules, options.boundary, "boundary"));
    result.SetFVarLinearInterpolation(
        ruleOf(FaceVaryingRules, options.faceVarying, "face-varying"));
    return result;
}

bool VornAppleseed::MeshAlgo::Detail::withinValenceLimits(const VornScene::MeshPrimitive& mesh,
                                                          size_t vertexCount, int level)
{
    const size_t largestFace = level >= 2 ? WeighedValence : ValenceLimit;
    for (const int size : mesh.verticesPerFace()->readable())
    {
        if (size_t(size) > largestFace)
        {
            warn(compose("Mesh has a face of ", size, " vertices, more than the ", largestFace,
                         " that subdivision takes - converted without refining."));
            return false;
        }
    }
    std::vector<std::uint32_t> corners(vertexCount, 0);
    for (const int id : mesh.vertexIds()->readable())
    {
        if (++corners[size_t(id)] > ValenceLimit / 2)
        {
            warn(compose(
                "Mesh has vertex ", id, " in more than ", ValenceLimit / 2,
                " face corners, more than subdivision takes - converted without refining."));
            return false;
        }
    }
    return true;
}

std::unique_ptr<OpenSubdiv::Far::TopologyRefiner>
VornAppleseed::MeshAlgo::Detail::refinedTopology(const Cage& cage,
                                                 const OpenSubdiv::Sdc::Options& scheme, int level,
                                                 bool fullTopologyInLastLevel)
{
    using Factory = Far::TopologyRefinerFactory<CageReading>;
    const CageReading reading{cage};
    // The refiner keeps its own copy of the topology, so it can outlive `reading`; the caller owns
    // it.
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(reading, Factory::Options(Sdc::SCHEME_CATMARK, scheme)));
    if (!refiner)
    {
        throw Vorn::Exception("OpenSubdiv could not build the mesh's topology.");
    }
    // Only after Create has run are the missing crease edges counted and level 0 there to be
    // inspected.
    warnTopology(refiner->GetLevel(0), reading);
    Far::TopologyRefiner::UniformOptions uniform(level);
    // Without this the last level holds little more than its faces' vertices, which is enough to
    // read the faces but not to evaluate the limit surface there.
    uniform.fullTopologyInLastLevel = fullTopologyInLastLevel;
    refiner->RefineUniform(uniform);
    return refiner;
}

VornAppleseed::MeshAlgo::Detail::RefinedFaces
VornAppleseed::MeshAlgo::Detail::refinedFaces(const OpenSubdiv::Far::TopologyLevel& level,
                                              bool hasHoles)
{
    RefinedFaces result;
    result.holesLeftOut = hasHoles;
    std::vector<int>& sizes = result.sizes->writable();
    std::vector<int>& ids = result.ids->writable();
    const int faceCount = level.GetNumFaces();
    sizes.reserve(size_t(faceCount));
    ids.reserve(size_t(level.GetNumFaceVertices()));
    for (int face = 0; face < faceCount; ++face)
    {
        if (hasHoles && level.IsFaceHole(face))
        {
            continue;
        }
        sizes.push_back(level.GetFaceVertices(face).size());
        if (hasHoles)
        {
            result.kept.push_back(face);
        }
    }
    result.forEachIndexRun(
        faceCount, size_t(level.GetNumFaceVertices()),
        [&](int face) { return level.GetFaceVertices(face); },
        [&](const int* begin, const int* end) { ids.insert(ids.end(), begin, end); });
    return result;
}
