#ifndef VORNAPPLESEED_REFINEMENT_COST_H
#define VORNAPPLESEED_REFINEMENT_COST_H

// Private to the library, built with OpenSubdiv only: what a refinement will make and take, known
// from the cage's counts before anything of it is made: the vertices, edges and faces of the
// refined level, and the memory that its refinement and its conversion take at their peaks, so
// that a refinement too large for the machine is refused rather than left to fail inside
// OpenSubdiv (which does not release a level it was making when an allocation fails).

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The counts of one level of a mesh.
struct LevelCounts
{
    std::uint64_t vertices = 0;
    std::uint64_t edges = 0;
    std::uint64_t faces = 0;
    // The faces' corners, which equal their sides.
    std::uint64_t corners = 0;
};

// The counts of `cage` refined uniformly `level` times (1 or more): each level keeps every vertex
// and adds one per edge and one per face, splits every edge in two, and splits a face of n
// corners into n quads around a point of its own, with n new edges. Holes (faces that
// SubdivisionOptions::Boundary::None leaves out) are refined all the same.
LevelCounts refinedCounts(const LevelCounts& cage, int level);

// The number of distinct edges of `mesh`: of the pairs of vertex ids that follow each other round
// a face, either way round, each pair once (so an edge of two, three or more faces is one).
// Sorts a key per corner.
std::uint64_t edgeCount(const VornScene::MeshPrimitive& mesh);

// What a refinement refines besides "P", as far as its memory goes.
struct RefinedValues
{
    // The samples refined, the first included.
    size_t samples = 1;
    // "N" from the limit surface: the last level keeps its edges, and the limit tangents are
    // worked out.
    bool limitNormals = false;
    // Of the values refined one per vertex (Vertex or Varying "uv", "N" and "uTangent"): their
    // bytes per vertex, of the first sample, and of each further sample (which has no "uv").
    size_t vertexBytes = 0;
    size_t keyVertexBytes = 0;
    // A face-varying channel: the bytes of one value and, for values stored one per corner, no
    // index array; otherwise how many values there are per vertex of the cage.
    struct Channel
    {
        size_t valueBytes;
        bool perCorner;
        double valuesPerVertex;
    };
    std::vector<Channel> channels;
};

// About the most memory, in bytes, that refining a cage to `refined` and converting the refined
// mesh take at once: the larger of the two steps' peaks, each the sum of what it holds
// (OpenSubdiv's levels, the refined values, the refined meshes, the mesh object and its triangles),
// from byte costs measured per refined face and vertex with a margin over them. Saturates rather
// than overflows.
std::uint64_t peakBytes(const LevelCounts& refined, const RefinedValues& values);

// The memory a refinement with `options` may take: options.memoryBudget, or where that is 0 the
// machine's physical memory, or the process's address-space or data-size limit where lower,
// read now.
std::uint64_t memoryBudget(const SubdivisionOptions& options);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_REFINEMENT_COST_H
