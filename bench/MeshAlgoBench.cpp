// Benchmarks of the mesh conversion, each against baselines timed in the same iterations: the
// plain loop of MeshBaseline.h (the floor: same arrays pushed straight into the mesh object) and
// a memcpy of the output's bytes into fresh memory. Counters:
// - ns_per_face: the conversion's time per input face;
// - vs_loop, vs_memcpy: the conversion's time over the baseline's;
// - peak_vs_output: the peak growth of allocated memory during the conversion over the bytes of
//   its output;
// and, where they apply, keys_vs_loop (the time of the deformation keys alone, over the loop's),
// vs_direct4 (resampling 3 samples to 4, over converting 4 fitting samples) and
// vs_splitting_loop (concave faces, over a loop that finds each face's reflex corner itself).
// Small meshes are timed as a forest of many meshes through the object entry: ns_per_mesh and
// vs_loop. The huge faces report vs_1e3 instead: a face's time over that of faces of 10^3
// vertices as many as make up its size.

#include "BenchRatio.h"
#include "Measure.h"
#include "MeshBaseline.h"

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/TypedData.h"

#include "renderer/api/object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

using MeshBaseline::Faces;
using Clock = std::chrono::steady_clock;

size_t outputBytes(const renderer::MeshObject& mesh)
{
    const size_t keys = mesh.get_motion_segment_count();
    return (mesh.get_vertex_count() + mesh.get_vertex_normal_count() +
            mesh.get_vertex_tangent_count()) *
               sizeof(renderer::GVector3) * (1 + keys) +
           mesh.get_tex_coords_count() * sizeof(renderer::GVector2) +
           mesh.get_triangle_count() * sizeof(renderer::Triangle);
}

// Runs `convert` once, timed, and returns its seconds; keeps the peak memory growth over the
// output's bytes in `peakRatio` and the output's size in `bytes`.
template <typename Convert>
double timed(Convert&& convert, double* peakRatio = nullptr, size_t* bytes = nullptr)
{
    return Measure::timed(
        convert,
        [](const renderer::Object& object)
        { return outputBytes(static_cast<const renderer::MeshObject&>(object)); },
        peakRatio, bytes);
}

// A copy of `bytes` bytes into fresh memory, as the conversion's output is written into fresh
// memory; returns its seconds.
double timedCopy(const std::vector<char>& source)
{
    const Clock::time_point start = Clock::now();
    std::unique_ptr<char[]> target(new char[source.size()]);
    std::memcpy(target.get(), source.data(), source.size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a benchmark's iterations measured, turned into its counters at the end.
struct Totals
{
    double ours = 0;
    double peak = 0;
    size_t iterations = 0;
    BenchRatio::Ratio vsLoop;
    BenchRatio::Ratio vsCopy;

    // One iteration's times of the conversion, the loop and the copy.
    void add(double oursSeconds, double loopSeconds, double copySeconds, double peakRatio)
    {
        ours += oursSeconds;
        peak += peakRatio;
        ++iterations;
        vsLoop.add(oursSeconds, loopSeconds);
        vsCopy.add(oursSeconds, copySeconds);
    }

    void report(benchmark::State& state, size_t faces) const
    {
        state.counters["ns_per_face"] = 1e9 * ours / double(iterations) / double(faces);
        state.counters["vs_loop"] = vsLoop.median();
        state.counters["vs_memcpy"] = vsCopy.median();
        state.counters["peak_vs_output"] = peak / double(iterations);
    }
};

// True when both mesh objects hold the same triangle records.
bool sameTriangles(const renderer::MeshObject& a, const renderer::MeshObject& b)
{
    if (a.get_triangle_count() != b.get_triangle_count())
    {
        return false;
    }
    for (size_t t = 0; t < a.get_triangle_count(); ++t)
    {
        if (std::memcmp(&a.get_triangle(t), &b.get_triangle(t), sizeof(renderer::Triangle)) != 0)
        {
            return false;
        }
    }
    return true;
}

// One static conversion of `mesh` against the loop (which splits faces as `corners` says when
// given) and the memcpy; `alsoTime(ours)`, called after each iteration with the conversion's
// seconds, times whatever else the benchmark compares it with.
template <typename AlsoTime>
void runStatic(benchmark::State& state, const VornScene::MeshPrimitive& mesh,
               const std::vector<std::uint32_t>* corners, AlsoTime&& alsoTime)
{
    size_t bytes = 0;
    timed([&] { return VornAppleseed::MeshAlgo::convert(&mesh); }, nullptr, &bytes);
    const std::vector<char> source(bytes, 1);
    Totals totals;
    // Whichever of two large conversions runs first after the others' memory was freed can wait
    // for the kernel to assemble huge pages again, which at 10^7 faces swings the ratio from 0.8
    // to 2: the conversion and the loop take turns to go first, across repetitions too.
    static size_t s_turn = 0;
    for (auto _ : state)
    {
        const bool loopFirst = (s_turn++ % 2) != 0;
        double loop = 0;
        if (loopFirst)
        {
            loop = timed([&] { return MeshBaseline::convert(mesh, corners); });
        }
        double peak = 0;
        const double ours = timed([&] { return VornAppleseed::MeshAlgo::convert(&mesh); }, &peak);
        if (!loopFirst)
        {
            loop = timed([&] { return MeshBaseline::convert(mesh, corners); });
        }
        totals.add(ours, loop, timedCopy(source), peak);
        alsoTime(ours);
        state.SetIterationTime(ours);
    }
    totals.report(state, mesh.numFaces());
}

void BM_StaticQuads(benchmark::State& state)
{
    const VornScene::MeshPrimitivePtr mesh = MeshBaseline::makeMesh(Faces::Quads, state.range(0));
    // The same grid with each quad split into its fan, which gives the same triangles without
    // testing any face: the cost of testing the quads.
    const VornScene::MeshPrimitivePtr fanned =
        MeshBaseline::makeMesh(Faces::Triangles, 2 * size_t(state.range(0)));
    {
        const foundation::auto_release_ptr<renderer::MeshObject> a(
            VornAppleseed::MeshAlgo::convert(mesh.get()));
        const foundation::auto_release_ptr<renderer::MeshObject> b(
            VornAppleseed::MeshAlgo::convert(fanned.get()));
        if (!sameTriangles(*a, *b))
        {
            state.SkipWithError("the fanned mesh converts to other triangles");
            return;
        }
    }
    BenchRatio::Ratio vsFanned;
    runStatic(state, *mesh, nullptr,
              [&](double ours) {
                  vsFanned.add(
                      ours, timed([&] { return VornAppleseed::MeshAlgo::convert(fanned.get()); }));
              });
    state.counters["vs_triangle_path"] = vsFanned.median();
}

void BM_StaticTriangles(benchmark::State& state)
{
    const VornScene::MeshPrimitivePtr mesh =
        MeshBaseline::makeMesh(Faces::Triangles, state.range(0));
    runStatic(state, *mesh, nullptr, [](double) {});
}

// Every face concave: the loop is handed the corners of the darts' split, worked out before the
// clock starts, so vs_loop holds the cost of splitting; vs_splitting_loop is over a loop that
// finds each dart's reflex corner itself, on the clock, so it holds what splitting costs beyond
// the least it needs.
void BM_StaticConcave(benchmark::State& state)
{
    const VornScene::MeshPrimitivePtr mesh = MeshBaseline::makeMesh(Faces::Darts, state.range(0));
    const std::vector<std::uint32_t> corners = MeshBaseline::dartCorners(*mesh);
    BenchRatio::Ratio vsSplitting;
    runStatic(state, *mesh, &corners,
              [&](double ours)
              {
                  vsSplitting.add(ours, timed(
                                            [&]
                                            {
                                                const std::vector<std::uint32_t> found =
                                                    MeshBaseline::dartCorners(*mesh);
                                                return MeshBaseline::convert(*mesh, &found);
                                            }));
              });
    state.counters["vs_splitting_loop"] = vsSplitting.median();
}

// The meshes of a back-end's forest of props or fragments.
constexpr size_t ForestSize = 4096;

// Converts every mesh of `forest` with `convert`, timed, and returns the seconds per mesh; the
// objects are released after the clock stops.
template <typename Convert>
double timedForest(const std::vector<VornScene::MeshPrimitivePtr>& forest,
                   std::vector<renderer::Object*>& objects, Convert&& convert)
{
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < forest.size(); ++i)
    {
        objects[i] = convert(*forest[i]);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(objects.data());
    benchmark::ClobberMemory();
    for (renderer::Object* object : objects)
    {
        object->release();
    }
    return seconds / double(forest.size());
}

// A forest of ForestSize distinct meshes of state.range(0) quads each, every one through the
// object entry, against the plain loop making the same mesh objects: the fixed cost of a call,
// which the large meshes hide.
void BM_SmallMeshes(benchmark::State& state)
{
    const size_t quads = size_t(state.range(0));
    std::vector<VornScene::MeshPrimitivePtr> forest;
    forest.reserve(ForestSize);
    for (size_t i = 0; i < ForestSize; ++i)
    {
        forest.push_back(MeshBaseline::makeMesh(Faces::Quads, quads, float(i)));
    }
    std::vector<renderer::Object*> objects(ForestSize);
    const auto ours = [&]
    {
        return timedForest(forest, objects,
                           [](const VornScene::MeshPrimitive& mesh)
                           { return VornAppleseed::ObjectAlgo::convert(&mesh); });
    };
    const auto loop = [&]
    {
        return timedForest(forest, objects,
                           [](const VornScene::MeshPrimitive& mesh)
                           { return MeshBaseline::convert(mesh); });
    };
    BenchRatio::Ratio vsLoop;
    double total = 0;
    size_t iterations = 0;
    // The two take turns to go first, so that neither always allocates into what the other freed.
    bool loopFirst = false;
    for (auto _ : state)
    {
        double theirs = loopFirst ? loop() : 0.0;
        const double mine = ours();
        if (!loopFirst)
        {
            theirs = loop();
        }
        loopFirst = !loopFirst;
        vsLoop.add(mine, theirs);
        total += mine;
        ++iterations;
        state.SetIterationTime(mine * double(ForestSize));
    }
    state.counters["vs_loop"] = vsLoop.median();
    state.counters["ns_per_mesh"] = 1e9 * total / double(iterations);
}

std::vector<VornScene::MeshPrimitivePtr> quadSamples(size_t count, size_t faces)
{
    std::vector<VornScene::MeshPrimitivePtr> samples;
    for (size_t i = 0; i < count; ++i)
    {
        samples.push_back(MeshBaseline::makeMesh(Faces::Quads, faces, 0.25f * float(i)));
    }
    return samples;
}

std::vector<const Vorn::Object*> raw(const std::vector<VornScene::MeshPrimitivePtr>& samples)
{
    std::vector<const Vorn::Object*> result;
    for (const VornScene::MeshPrimitivePtr& sample : samples)
    {
        result.push_back(sample.get());
    }
    return result;
}

// Deformation with state.range(1) samples: also times both static conversions of the first
// sample, so that the keys' own time is the difference.
void BM_Deformation(benchmark::State& state)
{
    const auto meshes = quadSamples(size_t(state.range(1)), size_t(state.range(0)));
    const std::vector<const Vorn::Object*> samples = raw(meshes);
    size_t bytes = 0;
    timed([&] { return VornAppleseed::MeshAlgo::convert(samples); }, nullptr, &bytes);
    const std::vector<char> source(bytes, 1);
    Totals totals;
    BenchRatio::Ratio keysVsLoop;
    for (auto _ : state)
    {
        double peak = 0;
        const double ours = timed([&] { return VornAppleseed::MeshAlgo::convert(samples); }, &peak);
        const double loop = timed([&] { return MeshBaseline::convert(samples); });
        const double oursKeys =
            ours - timed([&] { return VornAppleseed::MeshAlgo::convert(samples[0]); });
        const double loopKeys = loop - timed([&] { return MeshBaseline::convert(*meshes[0]); });
        keysVsLoop.add(oursKeys, loopKeys);
        totals.add(ours, loop, timedCopy(source), peak);
        state.SetIterationTime(ours);
    }
    totals.report(state, meshes[0]->numFaces());
    state.counters["keys_vs_loop"] = keysVsLoop.median();
}

// Three uneven samples resampled to four, against the direct conversion of four fitting samples
// and the loop over those.
void BM_Resample3To4(benchmark::State& state)
{
    const size_t faces = size_t(state.range(0));
    const auto three = quadSamples(3, faces);
    const auto four = quadSamples(4, faces);
    const std::vector<const Vorn::Object*> uneven = raw(three);
    const std::vector<const Vorn::Object*> fitting = raw(four);
    const std::vector<float> times = {0.0f, 0.25f, 1.0f};
    const auto resampled = [&]
    { return VornAppleseed::ObjectAlgo::convert(uneven, times, 0.0f, 1.0f); };
    size_t bytes = 0;
    timed(resampled, nullptr, &bytes);
    const std::vector<char> source(bytes, 1);
    Totals totals;
    BenchRatio::Ratio vsDirect;
    for (auto _ : state)
    {
        double peak = 0;
        const double ours = timed(resampled, &peak);
        vsDirect.add(ours, timed([&] { return VornAppleseed::MeshAlgo::convert(fitting); }));
        const double loop = timed([&] { return MeshBaseline::convert(fitting); });
        totals.add(ours, loop, timedCopy(source), peak);
        state.SetIterationTime(ours);
    }
    totals.report(state, faces);
    state.counters["vs_direct4"] = vsDirect.median();
}

// The outlines of the huge faces, rings of corners round the origin.
enum class Outline
{
    // A square with its corners spread evenly along its sides: convex in float positions at any
    // size (a circle of float corners is not: past 10^5 of them, rounding turns some reflex), so
    // the fan, after the test that finds no reflex corner.
    Convex,
    // Corners at even angles on two circles in turn, of radii 1 and 0.6: spikes of one length at
    // any size.
    Star,
    // Corners at even angles, their radii within three corner spacings of 1 at random: each
    // corner convex or reflex by chance, as in a traced outline.
    RandomConcave,
};

// The corner i of `corners` of `outline`.
Imath::V3f outlineCorner(Outline outline, size_t i, size_t corners, std::mt19937& random)
{
    if (outline == Outline::Convex)
    {
        // Side by side, each from its corner of the square to the next one, counter-clockwise.
        const size_t perSide = corners / 4;
        const size_t sideIndex = std::min<size_t>(i / perSide, 3);
        const float t = float(i - sideIndex * perSide) /
                        float(sideIndex == 3 ? corners - 3 * perSide : perSide);
        const Imath::V3f from[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const Imath::V3f& a = from[sideIndex];
        const Imath::V3f& b = from[(sideIndex + 1) % 4];
        return Imath::V3f(a.x == b.x ? a.x : a.x + (b.x - a.x) * t,
                          a.y == b.y ? a.y : a.y + (b.y - a.y) * t, 0.0f);
    }
    const double spacing = 2.0 * M_PI / double(corners);
    std::uniform_real_distribution<double> jitter(-3.0 * spacing, 3.0 * spacing);
    const double radius = outline == Outline::Star ? (i % 2 ? 0.6 : 1.0) : 1.0 + jitter(random);
    const double angle = spacing * double(i);
    return Imath::V3f(float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0.0f);
}

// A mesh of one face of `corners` corners of `outline`, its corners drawn from `random`.
VornScene::MeshPrimitivePtr outlineMesh(Outline outline, size_t corners, std::mt19937& random)
{
    std::vector<int> ids(corners);
    std::vector<Imath::V3f> points;
    points.reserve(corners);
    for (size_t i = 0; i < corners; ++i)
    {
        ids[i] = int(i);
        points.push_back(outlineCorner(outline, i, corners, random));
    }
    return new VornScene::MeshPrimitive(new Vorn::IntVectorData(std::vector<int>{int(corners)}),
                                        new Vorn::IntVectorData(std::move(ids)), "linear",
                                        new Vorn::V3fVectorData(std::move(points)));
}

// The seconds to convert every mesh of `meshes`, one after the other; their objects are kept
// until the last is made, and released after the clock stops.
double timedConversions(const std::vector<VornScene::MeshPrimitivePtr>& meshes)
{
    std::vector<foundation::auto_release_ptr<renderer::MeshObject>> objects;
    objects.reserve(meshes.size());
    const Clock::time_point start = Clock::now();
    for (const VornScene::MeshPrimitivePtr& mesh : meshes)
    {
        objects.emplace_back(VornAppleseed::MeshAlgo::convert(mesh.get()));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(objects.data());
    return seconds;
}

// One face of state.range(0) vertices against distinct meshes of one face of 10^3 vertices, as
// many as make up its size, converted one right after the other (each pair taking turns at going
// first): both sides read as much input and write as much output. vs_1e3 is the median of the
// pairs' ratios, so the face's time per vertex over that of a face of 10^3. Ear clipping that
// tests every corner against every ear makes it grow with the size; clipping through an index of
// the corners keeps it within a few times, the depth of the index and memory further off than
// the caches.
void hugeFace(benchmark::State& state, Outline outline)
{
    const size_t corners = size_t(state.range(0));
    std::mt19937 random(7);
    const std::vector<VornScene::MeshPrimitivePtr> whole = {outlineMesh(outline, corners, random)};
    std::vector<VornScene::MeshPrimitivePtr> pieces;
    for (size_t piece = 0; piece < corners / 1000; ++piece)
    {
        pieces.push_back(outlineMesh(outline, 1000, random));
    }
    BenchRatio::Ratio ratio;
    double seconds = 0;
    size_t turn = 0;
    for (auto _ : state)
    {
        const bool wholeFirst = turn++ % 2 == 0;
        const double inPiecesBefore = wholeFirst ? 0.0 : timedConversions(pieces);
        const double one = timedConversions(whole);
        const double inPieces = wholeFirst ? timedConversions(pieces) : inPiecesBefore;
        ratio.add(one, inPieces);
        seconds += one;
        state.SetIterationTime(one);
    }
    state.counters["ns_per_vertex"] = 1e9 * seconds / double(state.iterations()) / double(corners);
    state.counters["vs_1e3"] = ratio.median();
}

// BM_HugeFace<Outline>/vertices:N, 10^3 to 10^6 vertices; smaller faces take more pairs, an odd
// count of them.
const bool hugeFaceBenchmarks = []
{
    const struct
    {
        const char* name;
        Outline outline;
    } outlines[] = {{"BM_HugeFaceConvex", Outline::Convex},
                    {"BM_HugeFaceStar", Outline::Star},
                    {"BM_HugeFaceRandomConcave", Outline::RandomConcave}};
    const struct
    {
        int corners;
        int pairs;
    } sizes[] = {{1000, 101}, {10000, 21}, {100000, 9}, {1000000, 5}};
    for (const auto& outline : outlines)
    {
        for (const auto& size : sizes)
        {
            benchmark::RegisterBenchmark(outline.name, &hugeFace, outline.outline)
                ->ArgName("vertices")
                ->Arg(size.corners)
                ->Iterations(size.pairs)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

// The static sizes, 10^4 to 10^7 faces.
void staticSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("faces")->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const int64_t faces : {10000, 100000, 1000000, 10000000})
    {
        benchmark->Arg(faces);
    }
}

BENCHMARK(BM_StaticQuads)->Apply(staticSizes);
BENCHMARK(BM_StaticTriangles)->Apply(staticSizes);
BENCHMARK(BM_StaticConcave)
    ->ArgName("faces")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallMeshes)
    ->ArgName("quads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deformation)
    ->ArgNames({"faces", "samples"})
    ->Args({1000000, 2})
    ->Args({1000000, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample3To4)
    ->ArgName("faces")
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
