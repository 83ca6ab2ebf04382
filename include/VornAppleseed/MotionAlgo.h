#ifndef VORNAPPLESEED_MOTION_ALGO_H
#define VORNAPPLESEED_MOTION_ALGO_H

#include "VornAppleseed/Export.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Vorn
{
class Object;
} // namespace Vorn

// Motion samples at arbitrary times to samples at the times appleseed's motion keys stand for.
//
// Principles: the caller's samples are only read; the new samples are new toolkit objects (deep
// copies or blends), owned by the vector they are put in. Time arithmetic is single precision,
// except where a difference of finite times overflows a float: those times are placed in double
// precision, so finite times always give blends between the samples. Failures throw
// Vorn::Exception. No state, no locks.
// Null: a null sample is refused ("Motion sample <i> is null.") before anything is made.

namespace VornAppleseed
{
namespace MotionAlgo
{

// Replaces the contents of `resampled` with m new samples at evenly spaced times from
// `shutterOpen` to `shutterClose`, m being the number of samples rounded up to a power of two.
// A time at or before times[0] gets a copy of samples[0], one at or after the last time a copy of
// the last sample (no extrapolation); any other time t gets the toolkit's linear blend of the two
// samples around it, times[k - 1] < t <= times[k]. A single sample gives one copy of itself.
// Throws Vorn::Exception, before anything is made:
// - "Number of motion samples and times must be equal." when their lengths differ;
// - "Number of motion samples must be at least 1." for no samples;
// - "Motion sample time <i> is not finite." for the first time that is infinite or not a number;
// - "Shutter times must be finite." when a shutter end is infinite or not a number;
// - "Motion sample times must be in ascending order." when a time is below the one before it;
// - "Motion sample <i> is null." for a null sample;
// and, while blending, "Motion samples <i> and <j> cannot be interpolated." when the toolkit
// cannot blend two neighbouring samples (for example meshes of different sizes). `resampled` is
// left empty whenever it throws.
VORNAPPLESEED_API void
resamplePrimitiveKeys(const std::vector<const Vorn::Object*>& samples,
                      const std::vector<float>& times, float shutterOpen, float shutterClose,
                      std::vector<boost::intrusive_ptr<Vorn::Object>>& resampled);

} // namespace MotionAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MOTION_ALGO_H
