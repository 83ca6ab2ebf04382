// The memory a refinement is weighed at before it is made, against the memory it takes when it is
// made: every allocation of the process is counted (this executable replaces operator new, which
// the library, the toolkit and OpenSubdiv all allocate through), and the estimate a refusal names
// must stand above the peak measured, by little. Its own executable, so that no other test pays
// for the counting.

#include "MeshTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/MeshPrimitive.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>

namespace
{

// Replaces the global allocation functions so that each block adds its usable size to a running
// total and may raise a high-water mark. The parameterised test then converts one cage twice:
// first under a budget too small to accept, to read the estimate out of the refusal, then for
// real, to see how far the mark rises. The total and the mark are shared by the whole process, so
// they are atomic. The mark falls only where the test resets it, just before the measured
// conversion.
std::atomic<std::int64_t> s_allocated(0);
// Highest value of s_allocated since the last reset. Both counters are constant-initialised, so
// allocations made by static initialisers before main already find them ready.
std::atomic<std::int64_t> s_peak(0);

void* counted(void* p)
{
    if (!p)
    {
        throw std::bad_alloc();
    }
    // The compound assignment yields this thread's own new total, where a separate load could
    // already include other threads' changes.
    const std::int64_t now = s_allocated += std::int64_t(malloc_usable_size(p));
    std::int64_t peak = s_peak.load();
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (now > peak && !s_peak.compare_exchange_weak(peak, now))
    {
    }
    return p;
}

void uncounted(void* p) noexcept
{
    if (p)
    {
        // The size must be read before the block is freed. It is the same usable size that
        // counted() added, so the pair cancels exactly.
        s_allocated -= std::int64_t(malloc_usable_size(p));
        std::free(p);
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return counted(std::malloc(size));
}

void* operator new[](std::size_t size)
{
    return counted(std::malloc(size));
}

// The aligned array form forwards here by default, so it is counted too.
void* operator new(std::size_t size, std::align_val_t align)
{
    const auto a = std::size_t(align);
    // Rounds the size up to a multiple of the alignment for aligned_alloc: 100 bytes at alignment
    // 64 become 163 / 64 * 64 = 128.
    return counted(std::aligned_alloc(a, (size + a - 1) / a * a));
}

void operator delete(void* p) noexcept
{
    uncounted(p);
}

// The size passed in is ignored: it is the requested size, while the total holds usable sizes.
void operator delete(void* p, std::size_t) noexcept
{
    uncounted(p);
}

void operator delete[](void* p) noexcept
{
    uncounted(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    uncounted(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    uncounted(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    uncounted(p);
}

namespace
{

using foundation::auto_release_ptr;
using MeshTestUtils::asCatmullClark;
using MeshTestUtils::makeMesh;
using MeshTestUtils::setVariable;
using VornAppleseed::SubdivisionOptions;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

// A flat grid of `n` x `n` quads, or of twice as many triangles, as a cage.
MeshPrimitivePtr grid(int n, bool triangles = false)
{
    const MeshPrimitivePtr plane =
        MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)), Imath::V2i(n));
    if (!triangles)
    {
        return asCatmullClark(*plane);
    }
    std::vector<int> ids;
    const std::vector<int>& quads = plane->vertexIds()->readable();
    for (size_t q = 0; q < quads.size(); q += 4)
    {
        // Quad a b c d becomes a b c and a c d, which keeps the winding. The vertex ids still
        // refer to the plane's points, so its "P" is reused below.
        ids.insert(ids.end(),
                   {quads[q], quads[q + 1], quads[q + 2], quads[q], quads[q + 2], quads[q + 3]});
    }
    const MeshPrimitivePtr mesh =
        new MeshPrimitive(MeshTestUtils::ints(std::vector<int>(ids.size() / 3, 3)),
                          MeshTestUtils::ints(ids), "catmullClark");
    mesh->variables["P"] = plane->variables["P"];
    return mesh;
}

// One face of `count` vertices on a circle.
MeshPrimitivePtr largeFace(int count)
{
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    for (int i = 0; i < count; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(count);
        p.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
        ids.push_back(i);
    }
    return asCatmullClark(*makeMesh({count}, ids, p));
}

// The cage's positions' x and y, as "uv" values one per vertex.
Vorn::V2fVectorDataPtr planeUVs(const MeshPrimitive& cage)
{
    // Kept in vertex order, so the cage's own vertex ids can also serve as indices for
    // face-varying uvs.
    std::vector<Imath::V2f> uvs;
    for (const Imath::V3f& p :
         cage.variableData<Vorn::V3fVectorData>("P", PrimitiveVariable::Vertex)->readable())
    {
        uvs.emplace_back(p.x, p.y);
    }
    return MeshTestUtils::v2fs(uvs);
}

struct MemoryCase
{
    const char* name;
    // A function, so a cage is built only when its case runs, not with the table.
    std::function<MeshPrimitivePtr()> cage;
    int level;
    // Sets the variables to refine on the cage.
    std::function<void(MeshPrimitive&)> variables = [](MeshPrimitive&) {};
    // Above 1, the deforming entry is used, with the same cage repeated as each sample.
    size_t samples = 1;
};

// Grid(128) refined once and grid(32) refined three times both give 65536 quads: 16384 * 4 and
// 1024 * 64.
const MemoryCase MemoryCases[] = {
    {"QuadsOnceLimitNormals", [] { return grid(128); }, 1},
    {"QuadsThreeTimesLimitNormals", [] { return grid(32); }, 3},
    {"QuadsThreeTimesVertexNormals", [] { return grid(32); }, 3,
     [](MeshPrimitive& cage)
     {
         setVariable(&cage, "N", PrimitiveVariable::Vertex,
                     MeshTestUtils::v3fs(std::vector<Imath::V3f>(33 * 33, Imath::V3f(0, 0, 1))));
     }},
    {"QuadsThreeTimesVertexUVs", [] { return grid(32); }, 3,
     [](MeshPrimitive& cage)
     { setVariable(&cage, "uv", PrimitiveVariable::Vertex, planeUVs(cage)); }},
    {"QuadsThreeTimesIndexedFaceVaryingUVs", [] { return grid(32); }, 3,
     [](MeshPrimitive& cage)
     {
         cage.variables["uv"] = PrimitiveVariable(PrimitiveVariable::FaceVarying, planeUVs(cage),
                                                  cage.vertexIds()->copy());
     }},
    {"QuadsThreeTimesNormalsPerCorner", [] { return grid(32); }, 3,
     [](MeshPrimitive& cage)
     {
         setVariable(
             &cage, "N", PrimitiveVariable::FaceVarying,
             MeshTestUtils::v3fs(std::vector<Imath::V3f>(4 * 32 * 32, Imath::V3f(0, 0, 1))));
     }},
    {"QuadsThreeTimesFourSamples", [] { return grid(32); }, 3, [](MeshPrimitive&) {}, 4},
    {"TrianglesTwice", [] { return grid(32, true); }, 2},
    {"LargeFaceOnce", [] { return largeFace(20000); }, 1},
    {"LargeFaceThreeTimes", [] { return largeFace(2000); }, 3},
};

class SubdivisionMemory : public testing::TestWithParam<MemoryCase>
{
};

TEST_P(SubdivisionMemory, IsEstimatedAboveWhatItTakesByLittle)
{
    const MemoryCase& c = GetParam();
    const MeshPrimitivePtr cage = c.cage();
    c.variables(*cage);
    const std::vector<const Vorn::Object*> samples(c.samples, cage.get());
    SubdivisionOptions options;
    options.level = c.level;
    // Captures options by reference, so each call sees the budget set just before it.
    const auto convert = [&]
    {
        return auto_release_ptr<renderer::MeshObject>(
            c.samples == 1 ? VornAppleseed::MeshAlgo::convert(cage.get(), options)
                           : VornAppleseed::MeshAlgo::convert(samples, options));
    };

    options.memoryBudget = 1;
    const std::string refused = TestUtils::exceptionText(convert);
    // The number starts 6 characters on, the length of "about ", and stoull stops at the first
    // character that is not a digit.
    const size_t at = refused.find("about ");
    ASSERT_NE(at, std::string::npos) << refused;
    const double estimate = double(std::stoull(refused.substr(at + 6)));

    options.memoryBudget = 0;
    const std::int64_t before = s_allocated.load();
    // Drops peaks left by building the cage and by the refused attempt. Subtracting before leaves
    // out blocks that were already live.
    s_peak = before;
    // The mesh object is released at the end of this statement, but the mark keeps the peak.
    ASSERT_TRUE(convert());
    const double peak = double(s_peak.load() - before);

    RecordProperty("estimate_over_peak", std::to_string(estimate / peak));
    EXPECT_GE(estimate, peak);
    // With the check above, a peak of 100 MB accepts estimates from 100 to 130 MB.
    EXPECT_LE(estimate, 1.3 * peak);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionMemory, testing::ValuesIn(MemoryCases),
                         TestUtils::CaseName());

} // namespace
