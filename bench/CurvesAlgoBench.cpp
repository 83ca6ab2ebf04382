// Benchmarks of the curves conversion against the plain loop of CurvesBaseline.h, timed in the
// same iterations: the same strands' windows pushed straight into the same curve object, as
// appleseed's own curve reader pushes them. Strands of 8 vertices with a width and a colour per
// vertex, linear (7 segments each) or B-spline (5 windows each, which the object converts into
// Bezier form). Counters:
// - ns_per_segment: the conversion's time per pushed segment;
// - vs_loop: the conversion's time over the loop's (median of the iterations' ratios);
// - peak_vs_output: the peak growth of allocated memory during the conversion over the bytes of
//   its output (the stored segments).

#include "BenchRatio.h"
#include "CurvesBaseline.h"
#include "Measure.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "Vorn/CubicBasis.h"

#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace
{

size_t outputBytes(const renderer::Object& object)
{
    const auto& curves = static_cast<const renderer::CurveObject&>(object);
    return curves.get_curve1_count() * sizeof(renderer::Curve1Type) +
           curves.get_curve3_count() * sizeof(renderer::Curve3Type);
}

void runCurves(benchmark::State& state, const Vorn::CubicBasisf& basis)
{
    const VornScene::CurvesPrimitivePtr curves =
        CurvesBaseline::makeCurves(size_t(state.range(0)), basis);
    const auto ours = [&] { return VornAppleseed::CurvesAlgo::convert(curves.get()); };
    const auto loop = [&] { return CurvesBaseline::convert(*curves); };
    const size_t segments =
        foundation::auto_release_ptr<renderer::CurveObject>(ours())->get_curve_count();

    double total = 0;
    double peak = 0;
    size_t iterations = 0;
    BenchRatio::Ratio vsLoop;
    // The conversion and the loop take turns to go first, across repetitions too, so that
    // neither always writes into memory the other has just freed.
    static size_t s_turn = 0;
    for (auto _ : state)
    {
        const bool loopFirst = (s_turn++ % 2) != 0;
        double loopSeconds = loopFirst ? Measure::timed(loop, outputBytes) : 0.0;
        double peakRatio = 0;
        const double seconds = Measure::timed(ours, outputBytes, &peakRatio);
        if (!loopFirst)
        {
            loopSeconds = Measure::timed(loop, outputBytes);
        }
        vsLoop.add(seconds, loopSeconds);
        total += seconds;
        peak += peakRatio;
        ++iterations;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_segment"] = 1e9 * total / double(iterations) / double(segments);
    state.counters["vs_loop"] = vsLoop.median();
    state.counters["peak_vs_output"] = peak / double(iterations);
}

void BM_CurvesLinear(benchmark::State& state)
{
    runCurves(state, Vorn::CubicBasisf::linear());
}

void BM_CurvesBSpline(benchmark::State& state)
{
    runCurves(state, Vorn::CubicBasisf::bSpline());
}

void strandCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("strands")->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const int64_t strands : {10000, 100000, 1000000})
    {
        benchmark->Arg(strands);
    }
}

BENCHMARK(BM_CurvesLinear)->Apply(strandCounts);
BENCHMARK(BM_CurvesBSpline)->Apply(strandCounts);

} // namespace
