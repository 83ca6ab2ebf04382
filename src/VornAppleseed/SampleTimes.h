#ifndef VORNAPPLESEED_SAMPLE_TIMES_H
#define VORNAPPLESEED_SAMPLE_TIMES_H

// Private to the library: the check of motion sample times shared by the motion-sample entry of
// ObjectAlgo and by MotionAlgo, which both read times by the samples' indices, and the test of a
// sample count that ObjectAlgo and MeshAlgo share.

#include <cstddef>
#include <vector>

namespace VornAppleseed
{
namespace MotionAlgo
{
namespace Detail
{

// Throws Vorn::Exception, tested in this order:
// - "Number of motion samples and times must be equal.";
// - "Number of motion samples must be at least 1.";
// - "Motion sample time <i> is not finite." for the first infinite or not-a-number time;
// - "Shutter times must be finite." when either shutter end is infinite or not a number;
// - "Motion sample times must be in ascending order."
void checkSampleTimes(size_t sampleCount, const std::vector<float>& times, float shutterOpen,
                      float shutterClose);

// True when `count` samples can stand for appleseed's motion keys as they are: a power of two.
// Zero passes too, as the callers refuse it with a message of its own.
inline bool isPowerOfTwoOrZero(size_t count)
{
    return (count & (count - 1)) == 0;
}

} // namespace Detail
} // namespace MotionAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_SAMPLE_TIMES_H
