#ifndef VORNAPPLESEED_BENCH_MEASURE_H
#define VORNAPPLESEED_BENCH_MEASURE_H

// What the geometry benchmarks time their conversions with: one call timed on its own, and the
// peak growth of allocated memory during it, counted by the program's own operator new and
// delete (Measure.cpp) only while a conversion is measured, so that the other benchmarks of the
// program pay nothing for it.

#include "renderer/api/object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Measure
{

// Counts allocations from now on when `counting`, from the present level.
void startCounting(bool counting);

// Stops counting; the peak growth of allocated memory since startCounting() (0 when it did not
// count).
std::int64_t stopCounting();

// Runs `convert` (which returns a new appleseed object) once, timed, and returns its seconds. With
// `peakRatio`, keeps there the peak growth of allocated memory during the call over the bytes of
// its output, as `outputBytes(object)` counts them; with `bytes`, that count. The object is
// released after the clock stops.
template <typename Convert, typename OutputBytes>
double timed(Convert&& convert, OutputBytes&& outputBytes, double* peakRatio = nullptr,
             size_t* bytes = nullptr)
{
    using Clock = std::chrono::steady_clock;
    startCounting(peakRatio != nullptr);
    const Clock::time_point start = Clock::now();
    renderer::Object* object = convert();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::int64_t peak = stopCounting();
    benchmark::DoNotOptimize(object);
    if (peakRatio)
    {
        *peakRatio = double(peak) / double(outputBytes(*object));
    }
    if (bytes)
    {
        *bytes = outputBytes(*object);
    }
    object->release();
    return seconds;
}

} // namespace Measure

#endif // VORNAPPLESEED_BENCH_MEASURE_H
