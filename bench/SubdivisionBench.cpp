// Benchmarks of subdivision: a grid of quads of MeshBaseline.h's layout ("P" and "N" per vertex,
// "uv" face-varying indexed by vertex id; or without "N", whose normals then come from the limit
// surface) as a "catmullClark" cage, refined at levels 1 to 3 and converted by
// MeshAlgo::convert(object, options), against a baseline timed in the same iterations:
// OpenSubdiv's own refinement of the same data (the factory of its topology descriptor, uniform
// refinement, and its primvar refiner for "P", "N" or the limit tangents, and "uv", into one
// buffer per variable holding every level, as its tutorials do) plus MeshBaseline.h's plain loop
// pushing the refined arrays into a mesh object. Counters:
// - vs_osd_and_loop: the conversion's time over the baseline's (the median of the iterations'
//   ratios);
// - ns_per_output_face: the conversion's time per refined quad, which stays flat across sizes and
//   levels where the time is linear in the output;
// - osd_share: OpenSubdiv's part of the baseline's time.

#include "BenchRatio.h"
#include "MeshBaseline.h"

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "renderer/api/object.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#ifdef VORN_BENCH_MODELS
#include "ModelLoader.h"

#include "Vorn/MessageHandler.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;
using Clock = std::chrono::steady_clock;

// Element i of a plain vector, as OpenSubdiv's primvar refiner writes it.
template <typename V>
struct Accumulator
{
    V* values;

    struct Value
    {
        V& v;

        void Clear() { v = V(0.0f); }
        void AddWithWeight(const Value& source, float weight) { v += source.v * weight; }
    };

    Value operator[](int i) const { return {values[i]}; }
};

// Refines `buffer`'s first values (the cage's: per vertex, or of face-varying channel 0) level by
// level within it, as OpenSubdiv's tutorials do; returns where the last level's values start.
template <typename V>
size_t refineInPlace(const Far::PrimvarRefiner& primvars, std::vector<V>& buffer, bool faceVarying)
{
    const Far::TopologyRefiner& refiner = primvars.GetTopologyRefiner();
    size_t source = 0;
    for (int level = 1; level <= refiner.GetMaxLevel(); ++level)
    {
        const Far::TopologyLevel& parent = refiner.GetLevel(level - 1);
        const size_t target =
            source + size_t(faceVarying ? parent.GetNumFVarValues(0) : parent.GetNumVertices());
        const Accumulator<V> from{buffer.data() + source};
        Accumulator<V> to{buffer.data() + target};
        if (faceVarying)
        {
            primvars.InterpolateFaceVarying(level, from, to, 0);
        }
        else
        {
            primvars.Interpolate(level, from, to);
        }
        source = target;
    }
    return source;
}

// Values the refiner computes but the job does not want: the limit positions beside the tangents.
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

// OpenSubdiv's refinement of `cage` at `level` and the plain loop's mesh object of its result.
// Without "N" on the cage, the normals are the cross products of the limit tangents.
renderer::MeshObject* openSubdivAndLoop(const VornScene::MeshPrimitive& cage, int level,
                                        double& openSubdivSeconds)
{
    const Clock::time_point start = Clock::now();
    using Points = Vorn::TypedData<std::vector<Imath::V3f>>;
    const std::vector<Imath::V3f>& p =
        static_cast<const Points*>(cage.variables.at("P").data.get())->readable();
    const auto givenNormals = cage.variables.find("N");
    const bool limit = givenNormals == cage.variables.end();
    const auto uv = cage.variables.find("uv");
    const bool hasUVs = uv != cage.variables.end();
    static const std::vector<Imath::V2f> none;
    const std::vector<Imath::V2f>& uvs =
        hasUVs ? static_cast<const Vorn::V2fVectorData*>(uv->second.data.get())->readable() : none;

    Far::TopologyDescriptor descriptor;
    descriptor.numVertices = int(p.size());
    descriptor.numFaces = int(cage.numFaces());
    descriptor.numVertsPerFace = cage.verticesPerFace()->readable().data();
    descriptor.vertIndicesPerFace = cage.vertexIds()->readable().data();
    Far::TopologyDescriptor::FVarChannel channel;
    if (hasUVs)
    {
        channel.numValues = int(uvs.size());
        channel.valueIndices = uv->second.indices->readable().data();
        descriptor.numFVarChannels = 1;
        descriptor.fvarChannels = &channel;
    }
    Sdc::Options scheme;
    scheme.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
    scheme.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_CORNERS_PLUS1);
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    const std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, scheme)));
    Far::TopologyRefiner::UniformOptions uniform(level);
    uniform.fullTopologyInLastLevel = limit;
    refiner->RefineUniform(uniform);
    const Far::PrimvarRefiner primvars(*refiner);

    std::vector<Imath::V3f> points(size_t(refiner->GetNumVerticesTotal()));
    std::vector<Imath::V3f> normals(points.size());
    std::vector<Imath::V2f> texCoords(hasUVs ? size_t(refiner->GetNumFVarValuesTotal(0)) : 0);
    std::copy(p.begin(), p.end(), points.begin());
    std::copy(uvs.begin(), uvs.end(), texCoords.begin());
    const size_t lastPoint = refineInPlace(primvars, points, false);
    const Far::TopologyLevel& last = refiner->GetLevel(level);
    if (limit)
    {
        std::vector<Imath::V3f> dv(size_t(last.GetNumVertices()));
        Discard positions;
        Accumulator<Imath::V3f> du{normals.data() + lastPoint};
        Accumulator<Imath::V3f> tangents{dv.data()};
        primvars.Limit(Accumulator<Imath::V3f>{points.data() + lastPoint}, positions, du, tangents);
        for (size_t i = 0; i < dv.size(); ++i)
        {
            normals[lastPoint + i] = normals[lastPoint + i].cross(dv[i]);
        }
    }
    else
    {
        const std::vector<Imath::V3f>& n =
            static_cast<const Points*>(givenNormals->second.data.get())->readable();
        std::copy(n.begin(), n.end(), normals.begin());
        refineInPlace(primvars, normals, false);
    }
    const size_t lastUV = hasUVs ? refineInPlace(primvars, texCoords, true) : 0;

    std::vector<int> sizes(size_t(last.GetNumFaces()), 4);
    std::vector<int> ids;
    std::vector<int> uvIndices;
    ids.reserve(4 * sizes.size());
    uvIndices.reserve(hasUVs ? 4 * sizes.size() : 0);
    for (int face = 0; face < last.GetNumFaces(); ++face)
    {
        const Far::ConstIndexArray vertices = last.GetFaceVertices(face);
        ids.insert(ids.end(), vertices.begin(), vertices.end());
        if (hasUVs)
        {
            const Far::ConstIndexArray values = last.GetFaceFVarValues(face, 0);
            uvIndices.insert(uvIndices.end(), values.begin(), values.end());
        }
    }
    openSubdivSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    const size_t vertexCount = size_t(last.GetNumVertices());
    return MeshBaseline::convert({points.data() + lastPoint, vertexCount, texCoords.data() + lastUV,
                                  hasUVs ? size_t(last.GetNumFVarValues(0)) : 0,
                                  hasUVs ? uvIndices.data() : nullptr, normals.data() + lastPoint,
                                  vertexCount, sizes, ids});
}

template <typename Convert>
double timed(Convert&& convert)
{
    const Clock::time_point start = Clock::now();
    renderer::MeshObject* object = convert();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(object);
    object->release();
    return seconds;
}

// Times the conversion of `cage` refined `level` times against the baseline, in turns, and sets
// the counters.
void runCage(benchmark::State& state, const VornScene::MeshPrimitive& cage, int level)
{
    VornAppleseed::SubdivisionOptions options;
    options.level = level;
    const auto ours = [&] { return VornAppleseed::MeshAlgo::convert(&cage, options); };
    double openSubdiv = 0.0;
    const auto baseline = [&] { return openSubdivAndLoop(cage, options.level, openSubdiv); };
    size_t outputFaces = 0;
    {
        const foundation::auto_release_ptr<renderer::MeshObject> a(ours());
        const foundation::auto_release_ptr<renderer::MeshObject> b(baseline());
        if (a->get_vertex_count() != b->get_vertex_count() ||
            a->get_triangle_count() != b->get_triangle_count() ||
            a->get_tex_coords_count() != b->get_tex_coords_count() ||
            a->get_vertex_normal_count() != b->get_vertex_normal_count())
        {
            state.SkipWithError("the baseline's mesh differs from the conversion's");
            return;
        }
        outputFaces = a->get_triangle_count() / 2;
    }

    BenchRatio::Ratio vsBaseline;
    BenchRatio::Ratio vsOpenSubdiv;
    BenchRatio::Ratio openSubdivShare;
    double total = 0.0;
    size_t iterations = 0;
    // The two take turns to go first, so that neither always meets the other's freed memory.
    bool baselineFirst = false;
    for (auto _ : state)
    {
        double theirs = baselineFirst ? timed(baseline) : 0.0;
        const double mine = timed(ours);
        if (!baselineFirst)
        {
            theirs = timed(baseline);
        }
        baselineFirst = !baselineFirst;
        vsBaseline.add(mine, theirs);
        vsOpenSubdiv.add(mine, openSubdiv);
        openSubdivShare.add(openSubdiv, theirs);
        total += mine;
        ++iterations;
        state.SetIterationTime(mine);
    }
    state.counters["vs_osd_and_loop"] = vsBaseline.median();
    state.counters["vs_osd"] = vsOpenSubdiv.median();
    state.counters["osd_share"] = openSubdivShare.median();
    state.counters["ns_per_output_face"] = 1e9 * total / double(iterations) / double(outputFaces);
}

// A cage of state.range(0) quads refined state.range(1) times; with state.range(2), without "N",
// whose normals then come from the limit surface.
void BM_SubdivisionQuads(benchmark::State& state)
{
    const VornScene::MeshPrimitivePtr cage = MeshBaseline::makeMesh(
        MeshBaseline::Faces::Quads, size_t(state.range(0)), 0.0f, "catmullClark");
    if (state.range(2))
    {
        cage->variables.erase("N");
    }
    runCage(state, *cage, int(state.range(1)));
}

void cagesAndLevels(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"faces", "level", "limit_normals"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const int64_t limit : {0, 1})
    {
        for (const int64_t faces : {1000, 10000})
        {
            for (const int64_t level : {1, 2, 3})
            {
                benchmark->Args({faces, level, limit});
            }
        }
    }
}

BENCHMARK(BM_SubdivisionQuads)->Apply(cagesAndLevels);

#ifdef VORN_BENCH_MODELS

// Real cages: the largest mesh of a model file of Debian's assimp-testmodels, all quads.
struct RealCage
{
    const char* name;
    const char* file;
    bool hasUVs;
};

const RealCage RealCages[] = {
    // 13,378 quads with indexed face-varying uvs.
    {"human", "Collada/human.zae", true},
    // 33,280 quads.
    {"yxa", "BLEND/yxa_1.blend", false},
    // 125,952 quads.
    {"suzanne", "BLEND/SuzanneSubdiv_252.blend", false},
};

// The largest mesh of `model` as a "catmullClark" cage of vertex "P", the file's "uv" when `uvs`,
// and with `normals` a vertex "N" (the file's corner normals summed at each vertex); null when
// the file is not installed or holds other than quads.
VornScene::MeshPrimitivePtr realCage(const RealCage& model, bool uvs, bool normals)
{
    const std::string file = std::string(VORN_BENCH_MODELS) + "/" + model.file;
    if (!std::ifstream(file))
    {
        return nullptr;
    }
    const ModelLoader::Model loaded = ModelLoader::load(file);
    const auto largest =
        std::max_element(loaded.meshes.begin(), loaded.meshes.end(),
                         [](const auto& a, const auto& b)
                         { return a.primitive->numFaces() < b.primitive->numFaces(); });
    const VornScene::MeshPrimitive& mesh = *largest->primitive;
    if (mesh.minVerticesPerFace() != 4 || mesh.maxVerticesPerFace() != 4)
    {
        return nullptr;
    }
    VornScene::MeshPrimitivePtr cage =
        new VornScene::MeshPrimitive(mesh.verticesPerFace(), mesh.vertexIds(), "catmullClark");
    cage->variables["P"] = mesh.variables.at("P");
    if (uvs)
    {
        cage->variables["uv"] = mesh.variables.at("uv");
    }
    if (normals)
    {
        const auto& corners =
            static_cast<const Vorn::V3fVectorData*>(mesh.variables.at("N").data.get())->readable();
        const std::vector<int>& ids = mesh.vertexIds()->readable();
        std::vector<Imath::V3f> sums(mesh.variableSize(VornScene::PrimitiveVariable::Vertex),
                                     Imath::V3f(0.0f));
        for (size_t corner = 0; corner < ids.size(); ++corner)
        {
            sums[size_t(ids[corner])] += corners[corner];
        }
        cage->variables["N"] = VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::Vertex,
                                                            new Vorn::V3fVectorData(sums));
    }
    return cage;
}

// A real cage at level 2, with "uv" or without, with normals from the limit surface (the cage
// has no "N") or refined from a vertex "N".
void BM_SubdivisionRealCage(benchmark::State& state, const RealCage& model, bool uvs, bool limit)
{
    const VornScene::MeshPrimitivePtr cage = realCage(model, uvs, !limit);
    if (!cage)
    {
        state.SkipWithError("the model file is not installed (Debian package assimp-testmodels)");
        return;
    }
    // Messages dropped: some real cages have vertices that OpenSubdiv makes sharp, of which each
    // conversion warns.
    const Vorn::MessageHandler::Scope silence(nullptr);
    state.counters["cage_faces"] = double(cage->numFaces());
    runCage(state, *cage, 2);
}

// One benchmark per cage, with and without its uvs, with limit normals and with "N".
const bool RealCagesRegistered = []
{
    for (const RealCage& model : RealCages)
    {
        for (const bool uvs : {false, true})
        {
            if (uvs && !model.hasUVs)
            {
                continue;
            }
            for (const bool limit : {true, false})
            {
                const std::string name = std::string("BM_SubdivisionRealCage/model:") + model.name +
                                         "/uv:" + (uvs ? "1" : "0") +
                                         "/normals:" + (limit ? "limit" : "given");
                // Long enough for a median of several iterations of the largest cage.
                benchmark::RegisterBenchmark(name.c_str(), BM_SubdivisionRealCage, model, uvs,
                                             limit)
                    ->UseManualTime()
                    ->MinTime(3.0)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

#endif // VORN_BENCH_MODELS

} // namespace
