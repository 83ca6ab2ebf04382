#ifndef VORNAPPLESEED_SAMPLE_TIMES_H
#define VORNAPPLESEED_SAMPLE_TIMES_H

// Private to the library: the check of motion sample times, the placement of resampled keys and
// the choice of one sample for what cannot move, shared by the motion-sample entry of ObjectAlgo
// and by MotionAlgo, which both read times by the samples' indices.

#include <cstddef>
#include <vector>

namespace VornAppleseed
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

// What a resampled key is made of: a copy of samples[first], or, when `blends`, the toolkit's
// blend of samples[first] towards samples[first + 1] at x (0 for a copy). placeKeys() is the one
// place that chooses between copying the first sample, copying the last and blending two.
struct KeyPlacement
{
    size_t first;
    bool blends;
    double x;
};

// The placements of the power-of-two count of keys spread evenly over the shutter, for checked
// times (see checkSampleTimes); empty when that count does not fit a signed 32-bit integer.
std::vector<KeyPlacement> placeKeys(const std::vector<float>& times, float shutterOpen,
                                    float shutterClose);

// The index of the sample whose time is nearest the middle of the shutter, the earlier one of two
// as near, for checked times (see checkSampleTimes): what stands for an object that appleseed
// cannot move. The distances are taken in double precision, where the middle of any two floats
// and its distance to any float time are finite.
size_t sampleNearestShutterMiddle(const std::vector<float>& times, float shutterOpen,
                                  float shutterClose);

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_SAMPLE_TIMES_H
