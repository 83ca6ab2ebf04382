#ifndef VORNAPPLESEED_OPENSUBDIV_TOPOLOGY_H
#define VORNAPPLESEED_OPENSUBDIV_TOPOLOGY_H

// Private to the library, built with OpenSubdiv only: the topology of a subdivision cage as
// OpenSubdiv's topology refiner is made of it (faces, creases, corners and the face-varying
// channels of its variables, filled straight from the toolkit's arrays), refined uniformly, and
// the last level's faces as the toolkit's arrays again. What OpenSubdiv would refuse is refused
// here before it is asked, so nothing reports through its process-wide error callback; what it
// takes but changes is warned of, under the mesh conversion's context:
// - "Mesh has a face of <n> vertices, more than the <limit> that subdivision takes - converted
//   without refining."
// - "Mesh has vertex <id> in more than <limit> face corners, more than subdivision takes -
//   converted without refining."
// - "Mesh is not manifold at <e> edges and <v> vertices - refined with them made sharp."
// - "Mesh has <k> crease edges between vertices that share no edge, the first from vertex <a> to
//   vertex <b> - refined without them."

#include "Vorn/TypedData.h"

#include <opensubdiv/sdc/options.h>
#include <opensubdiv/version.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace OpenSubdiv
{
namespace OPENSUBDIV_VERSION
{
namespace Far
{
class TopologyLevel;
class TopologyRefiner;
} // namespace Far
} // namespace OPENSUBDIV_VERSION
} // namespace OpenSubdiv

namespace VornScene
{
class MeshPrimitive;
} // namespace VornScene

namespace VornAppleseed
{

struct SubdivisionOptions;

namespace MeshAlgo
{
namespace Detail
{

// The value of each of a mesh's corners in one face-varying channel: through an index array or,
// for values stored one per corner (`indices` null), at the corner's own position.
struct FaceVaryingChannel
{
    const int* indices;
    int valueCount;
};

// A mesh as the topology refiner is made of it.
struct Cage
{
    const VornScene::MeshPrimitive& mesh;
    // The refiner's base vertices: one more than the largest vertex id.
    int vertexCount;
    std::vector<FaceVaryingChannel> channels;
};

// OpenSubdiv's Catmull-Clark options for `options`' boundary and face-varying rules. Throws
// Vorn::Exception "Subdivision <boundary|face-varying> rule <n> is unknown." for a value outside
// their enumerations.
OpenSubdiv::Sdc::Options schemeOptions(const SubdivisionOptions& options);

// False, after its warning, when OpenSubdiv would refuse the faces of `mesh` (of `vertexCount`
// vertices, every id below it) or could not weigh them when it refines them to `level`: a face of
// more vertices than it takes (65535, or 46340 at level 2 and more, see the .cpp), or a vertex in
// so many faces that its edges might outnumber what it takes (each corner brings at most two
// edges).
bool withinValenceLimits(const VornScene::MeshPrimitive& mesh, size_t vertexCount, int level);

// The topology refiner of `cage` (whose mesh is within the valence limits), after the warnings of
// its non-manifold edges and vertices (vertices of no face aside), which OpenSubdiv makes sharp,
// and of crease edges it could not find, refined uniformly to `level`; with
// `fullTopologyInLastLevel`, the last level keeps its edges too, which limit tangents need.
// Throws Vorn::Exception "OpenSubdiv could not build the mesh's topology." should OpenSubdiv
// make none.
std::unique_ptr<OpenSubdiv::Far::TopologyRefiner>
refinedTopology(const Cage& cage, const OpenSubdiv::Sdc::Options& scheme, int level,
                bool fullTopologyInLastLevel);

// The faces of a refined level as toolkit arrays, shared by every refined sample.
struct RefinedFaces
{
    Vorn::IntVectorDataPtr sizes = new Vorn::IntVectorData();
    Vorn::IntVectorDataPtr ids = new Vorn::IntVectorData();
    // Whether the level's holes are left out, and then the faces kept, in order (none when every
    // face is a hole).
    bool holesLeftOut = false;
    std::vector<int> kept;

    // Calls f(begin, end) on runs of the indices `ofFace(face)` gives (the face's vertices, or its
    // values in a face-varying channel, as an OpenSubdiv index array) of the faces kept, face after
    // face, of a level of `faceCount` faces and `cornerCount` corners. Where every face is kept
    // that is one run: the level holds them face after face, so they are read as one array.
    template <typename OfFace, typename F>
    void forEachIndexRun(int faceCount, size_t cornerCount, OfFace&& ofFace, F&& f) const
    {
        if (!holesLeftOut && faceCount > 0)
        {
            const int* begin = &ofFace(0)[0];
            const auto lastFace = ofFace(faceCount - 1);
            if (&lastFace[0] + lastFace.size() == begin + cornerCount)
            {
                f(begin, begin + cornerCount);
                return;
            }
        }
        const auto run = [&](int face)
        {
            const auto indices = ofFace(face);
            f(&indices[0], &indices[0] + indices.size());
        };
        if (!holesLeftOut)
        {
            for (int face = 0; face < faceCount; ++face)
            {
                run(face);
            }
        }
        else
        {
            for (const int face : kept)
            {
                run(face);
            }
        }
    }
};

// The faces of `level`; with `hasHoles`, the holes (the boundary faces that
// SubdivisionOptions::Boundary::None leaves out) are skipped.
RefinedFaces refinedFaces(const OpenSubdiv::Far::TopologyLevel& level, bool hasHoles);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_OPENSUBDIV_TOPOLOGY_H
