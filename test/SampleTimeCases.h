#ifndef VORNAPPLESEED_TEST_SAMPLE_TIME_CASES_H
#define VORNAPPLESEED_TEST_SAMPLE_TIME_CASES_H

// The sample times and shutters that both motion entry points refuse, with the same texts:
// ObjectAlgo::convert of motion samples and MotionAlgo::resamplePrimitiveKeys. Each entry point's
// test file runs every row.

#include "MeshTestUtils.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace SampleTimeCases
{

struct SampleTimeErrorCase
{
    const char* name;
    // Meshes, made by meshes().
    std::size_t samples;
    std::vector<float> times;
    float shutterOpen, shutterClose;
    const char* message;
};

// `count` distinct meshes of two triangles.
inline std::vector<Vorn::ObjectPtr> meshes(std::size_t count)
{
    std::vector<Vorn::ObjectPtr> result;
    for (std::size_t i = 0; i < count; ++i)
    {
        result.push_back(MeshTestUtils::twoTriangles());
    }
    return result;
}

inline std::vector<SampleTimeErrorCase> sampleTimeErrorCases()
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    return {
        {"NoSamples", 0, {}, 0, 1, "Number of motion samples must be at least 1."},
        {"FewerTimesThanSamples",
         2,
         {0},
         0,
         1,
         "Number of motion samples and times must be equal."},
        {"MoreTimesThanSamples",
         2,
         {0, 0.5f, 1},
         0,
         1,
         "Number of motion samples and times must be equal."},
        {"TimesDescending", 2, {1, 0}, 0, 1, "Motion sample times must be in ascending order."},
        // The times would fit this reversed shutter.
        {"TimesDescendingUnderAReversedShutter",
         2,
         {1, 0},
         1,
         0,
         "Motion sample times must be in ascending order."},
        {"TimeNotANumber", 2, {0, nan}, 0, 1, "Motion sample time 1 is not finite."},
        {"SingleTimeNotANumber", 1, {nan}, 0, 1, "Motion sample time 0 is not finite."},
        {"TimeInfinite", 2, {0, infinity}, 0, 1, "Motion sample time 1 is not finite."},
        {"FirstTimeInfiniteBeforeALargeOne",
         2,
         {-infinity, 3.4e38f},
         0,
         1,
         "Motion sample time 0 is not finite."},
        {"ShutterOpenInfinite", 2, {0, 1}, -infinity, 1, "Shutter times must be finite."},
        {"ShutterCloseInfinite", 2, {0, 1}, 0, infinity, "Shutter times must be finite."},
        {"ShutterOpenNotANumber", 2, {0, 1}, nan, 1, "Shutter times must be finite."},
        {"ShutterCloseNotANumber", 2, {0, 1}, 0, nan, "Shutter times must be finite."},
    };
}

} // namespace SampleTimeCases

#endif // VORNAPPLESEED_TEST_SAMPLE_TIME_CASES_H
