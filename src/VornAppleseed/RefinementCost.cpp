#include "RefinementCost.h"

#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/MeshPrimitive.h"

#include <algorithm>
#include <limits>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{

using VornAppleseed::MeshAlgo::Detail::LevelCounts;
using VornAppleseed::MeshAlgo::Detail::RefinedValues;

// What the refinement holds at its peak, in bytes per refined quad and vertex, measured on this
// library with OpenSubdiv 3.5 over grids, triangle meshes and single large faces at levels 1 to
// 5 (allocations counted one by one): OpenSubdiv's levels with "P" refined and the refined faces'
// arrays (63 per quad, 121 per vertex); the limit normals, with the last level's edges they need
// (89 and 77); a face-varying channel (73 per quad, and its values about 1.6 times over, or 2
// times where they are one per corner); values refined per vertex about 1.5 times over; each
// further sample's values once.
constexpr double RefinedFaceBytes = 63.0;
constexpr double RefinedVertexBytes = 121.0;
constexpr double LimitFaceBytes = 89.0;
constexpr double LimitVertexBytes = 77.0;
constexpr double ChannelFaceBytes = 73.0;
constexpr double IndexedValueCopies = 1.6;
constexpr double CornerValueCopies = 2.0;
constexpr double VertexValueCopies = 1.5;

// What the conversion of the refined mesh holds at its peak: the refined meshes (faces' arrays, 20
// bytes per quad, and their values) and the mesh object (two triangle records of 40 bytes per
// quad, and the values again: "P", one normal per vertex or per triangle corner, "uv").
constexpr double ConvertedFaceBytes = 100.0;

// Both steps' sums are raised by this much, over the scatter of the measurements (within 8%).
constexpr double Margin = 1.1;

} // namespace

LevelCounts VornAppleseed::MeshAlgo::Detail::refinedCounts(const LevelCounts& cage, int level)
{
    LevelCounts counts = cage;
    for (int l = 0; l < level; ++l)
    {
        const LevelCounts parent = counts;
        counts.vertices = parent.vertices + parent.edges + parent.faces;
        counts.edges = 2 * parent.edges + parent.corners;
        counts.faces = parent.corners;
        counts.corners = 4 * parent.corners;
    }
    return counts;
}

std::uint64_t VornAppleseed::MeshAlgo::Detail::edgeCount(const VornScene::MeshPrimitive& mesh)
{
    const std::vector<int>& sizes = mesh.verticesPerFace()->readable();
    const int* ids = mesh.vertexIds()->readable().data();
    std::vector<std::uint64_t> keys;
    keys.reserve(mesh.vertexIds()->readable().size());
    for (const int size : sizes)
    {
        for (int k = 0; k < size; ++k)
        {
            const auto a = std::uint32_t(ids[k]);
            const auto b = std::uint32_t(ids[k + 1 == size ? 0 : k + 1]);
            keys.push_back(std::uint64_t(std::min(a, b)) << 32 | std::max(a, b));
        }
        ids += size;
    }
    std::sort(keys.begin(), keys.end());
    return std::uint64_t(std::unique(keys.begin(), keys.end()) - keys.begin());
}

std::uint64_t VornAppleseed::MeshAlgo::Detail::peakBytes(const LevelCounts& refined,
                                                         const RefinedValues& values)
{
    const double faces = double(refined.faces);
    const double vertices = double(refined.vertices);
    const double keys = double(values.samples) - 1.0;
    // "P" of every sample, and the limit normals of every sample, 12 bytes a vertex.
    const double perVertexKey =
        12.0 + (values.limitNormals ? 12.0 : 0.0) + double(values.keyVertexBytes);

    double refining = faces * RefinedFaceBytes + vertices * RefinedVertexBytes +
                      vertices * double(values.vertexBytes) * VertexValueCopies +
                      keys * vertices * perVertexKey;
    if (values.limitNormals)
    {
        refining += faces * LimitFaceBytes + vertices * LimitVertexBytes;
    }
    // The refined meshes and the mesh object each hold the values per vertex.
    double converting =
        faces * ConvertedFaceBytes +
        2.0 * (vertices * (12.0 + (values.limitNormals ? 12.0 : 0.0) + double(values.vertexBytes)) +
               keys * vertices * perVertexKey);
    for (const RefinedValues::Channel& channel : values.channels)
    {
        // One value per refined corner, or about as many per refined vertex as the cage has per
        // vertex. The refined mesh holds them with an index per corner where they have one; the
        // mesh object holds them once more, or, one per corner, once per triangle corner (six a
        // quad).
        const double count = channel.perCorner ? 4.0 * faces : vertices * channel.valuesPerVertex;
        const double bytes = count * double(channel.valueBytes);
        refining += faces * ChannelFaceBytes +
                    bytes * (channel.perCorner ? CornerValueCopies : IndexedValueCopies);
        converting += channel.perCorner ? 2.5 * bytes : 2.0 * bytes + 16.0 * faces;
    }
    const double peak = Margin * std::max(refining, converting);
    return peak >= double(std::numeric_limits<std::uint64_t>::max())
               ? std::numeric_limits<std::uint64_t>::max()
               : std::uint64_t(peak);
}

std::uint64_t VornAppleseed::MeshAlgo::Detail::memoryBudget(const SubdivisionOptions& options)
{
    if (options.memoryBudget != 0)
    {
        return options.memoryBudget;
    }
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
#if defined(__unix__) || defined(__APPLE__)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
    {
        budget = std::uint64_t(pages) * std::uint64_t(pageSize);
    }
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA})
    {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        {
            budget = std::min<std::uint64_t>(budget, std::uint64_t(limit.rlim_cur));
        }
    }
#endif
    return budget;
}
