// Benchmarks of the mesh conversion.

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"

#include "VornScene/MeshAlgo.h"
#include "VornScene/MeshPrimitive.h"

#include "Vorn/TypedData.h"

#include "renderer/api/object.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

// A production-size mesh: a grid of size x size quads, with face-varying indexed "uv" (one value
// per grid vertex, shared by the corners on it) and vertex "N", every position moved by `offset`
// in z so that samples differ.
MeshPrimitivePtr grid(int size, float offset)
{
    MeshPrimitivePtr mesh =
        MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(-1), Imath::V2f(1)), Imath::V2i(size));
    Vorn::V3fVectorDataPtr p = mesh->variableData<Vorn::V3fVectorData>("P")->copy();
    for (Imath::V3f& point : p->writable())
    {
        point.z += offset;
    }
    mesh->variables["P"] = PrimitiveVariable(PrimitiveVariable::Vertex, p);

    const size_t vertices = p->readable().size();
    std::vector<Imath::V2f> uvs;
    uvs.reserve(vertices);
    for (const Imath::V3f& point : p->readable())
    {
        uvs.emplace_back(point.x, point.y);
    }
    mesh->variables["uv"] =
        PrimitiveVariable(PrimitiveVariable::FaceVarying, new Vorn::V2fVectorData(uvs),
                          new Vorn::IntVectorData(mesh->vertexIds()->readable()));
    mesh->variables["N"] = PrimitiveVariable(PrimitiveVariable::Vertex,
                                             new Vorn::V3fVectorData(std::vector<Imath::V3f>(
                                                 vertices, Imath::V3f(0.0f, 0.0f, 2.0f + offset))));
    return mesh;
}

const int GridSize = 1000;

void setCounters(benchmark::State& state)
{
    state.counters["quads"] = double(GridSize) * GridSize;
    state.counters["quads/s"] = benchmark::Counter(double(GridSize) * GridSize,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StaticConversion(benchmark::State& state)
{
    const MeshPrimitivePtr mesh = grid(GridSize, 0.0f);
    for (auto _ : state)
    {
        renderer::MeshObject* meshObject = VornAppleseed::MeshAlgo::convert(mesh.get());
        benchmark::DoNotOptimize(meshObject);
        meshObject->release();
    }
    setCounters(state);
}

// The toolkit's triangulation alone, which the static conversion includes: what is left of that
// conversion's time is the library's own.
void BM_TriangulationAlone(benchmark::State& state)
{
    const MeshPrimitivePtr mesh = grid(GridSize, 0.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(VornScene::MeshAlgo::triangulate(mesh.get()));
    }
    setCounters(state);
}

void BM_TwoSampleDeformation(benchmark::State& state)
{
    const MeshPrimitivePtr first = grid(GridSize, 0.0f);
    const MeshPrimitivePtr second = grid(GridSize, 0.5f);
    const std::vector<const Vorn::Object*> samples = {first.get(), second.get()};
    for (auto _ : state)
    {
        renderer::MeshObject* meshObject = VornAppleseed::MeshAlgo::convert(samples);
        benchmark::DoNotOptimize(meshObject);
        meshObject->release();
    }
    setCounters(state);
}

// Three samples over the shutter (0, 1) at 0, 0.5 and 1: resampling makes four of them, two
// copies and two blends.
struct ThreeSamples
{
    MeshPrimitivePtr meshes[3] = {grid(GridSize, 0.0f), grid(GridSize, 0.5f), grid(GridSize, 1.0f)};
    std::vector<const Vorn::Object*> samples = {meshes[0].get(), meshes[1].get(), meshes[2].get()};
    std::vector<float> times = {0.0f, 0.5f, 1.0f};
};

void BM_ResampleThreeSamples(benchmark::State& state)
{
    const ThreeSamples input;
    for (auto _ : state)
    {
        renderer::Object* object =
            VornAppleseed::ObjectAlgo::convert(input.samples, input.times, 0.0f, 1.0f);
        benchmark::DoNotOptimize(object);
        object->release();
    }
    setCounters(state);
}

// The resampling step alone, to tell its cost from the conversion's.
void BM_ResampleOnly(benchmark::State& state)
{
    const ThreeSamples input;
    std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
    for (auto _ : state)
    {
        VornAppleseed::MotionAlgo::resamplePrimitiveKeys(input.samples, input.times, 0.0f, 1.0f,
                                                         resampled);
        benchmark::DoNotOptimize(resampled.data());
    }
    setCounters(state);
}

BENCHMARK(BM_StaticConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulationAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoSampleDeformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleThreeSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleOnly)->Unit(benchmark::kMillisecond);

} // namespace
