#include "VornAppleseed/MotionAlgo.h"

#include "SampleTimes.h"

#include "Vorn/Exception.h"
#include "Vorn/Object.h"
#include "Vorn/ObjectInterpolator.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// `count` rounded up to a power of two, kept in a signed 32-bit integer: 0 or negative when it
// does not fit, and then no key can be made.
int32_t resampledCount(size_t count)
{
    uint64_t rounded = 1;
    while (rounded < count)
    {
        rounded <<= 1;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(rounded));
}

} // namespace

void VornAppleseed::MotionAlgo::Detail::checkSampleTimes(size_t sampleCount,
                                                         const std::vector<float>& times)
{
    if (sampleCount != times.size())
    {
        throw Vorn::Exception("Number of motion samples and times must be equal.");
    }
    if (sampleCount == 0)
    {
        throw Vorn::Exception("Number of motion samples must be at least 1.");
    }
    for (size_t i = 0; i < times.size(); ++i)
    {
        // The resampler's search and brackets rely on the order; a time that is not a number has
        // none.
        if (std::isnan(times[i]) || (i > 0 && times[i] < times[i - 1]))
        {
            throw Vorn::Exception("Motion sample times must be in ascending order.");
        }
    }
}

void VornAppleseed::MotionAlgo::resamplePrimitiveKeys(
    const std::vector<const Vorn::Object*>& samples, const std::vector<float>& times,
    float shutterOpen, float shutterClose,
    std::vector<boost::intrusive_ptr<Vorn::Object>>& resampled)
{
    resampled.clear();
    Detail::checkSampleTimes(samples.size(), times);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (!samples[i])
        {
            throw Vorn::Exception(boost::format("Motion sample %1% is null.") % i);
        }
    }

    const size_t last = times.size() - 1;
    const int32_t count = resampledCount(times.size());
    const float span = shutterClose - shutterOpen;
    const float den = float(count - 1);

    // Filled aside, so that `resampled` stays empty when a blend fails.
    std::vector<boost::intrusive_ptr<Vorn::Object>> made;
    made.reserve(size_t(std::max(count, int32_t(0))));
    for (int32_t i = 0; i < count; ++i)
    {
        // A single key stands for the whole shutter: 0 / 0 would give it no time at all.
        const float t = count == 1 ? shutterOpen : (float(i) / den) * span + shutterOpen;
        // Written as "not after the first time" so that a t that is not a number (a span that
        // overflowed) clamps too, instead of reaching the bracket search.
        if (!(t > times[0]))
        {
            made.push_back(samples[0]->copy());
        }
        else if (t >= times[last])
        {
            made.push_back(samples[last]->copy());
        }
        else
        {
            const size_t k =
                size_t(std::lower_bound(times.begin(), times.end(), t) - times.begin());
            const float x = (t - times[k - 1]) / (times[k] - times[k - 1]);
            Vorn::ObjectPtr blend =
                Vorn::linearObjectInterpolation(samples[k - 1], samples[k], double(x));
            if (!blend)
            {
                throw Vorn::Exception(
                    boost::format("Motion samples %1% and %2% cannot be interpolated.") % (k - 1) %
                    k);
            }
            made.push_back(std::move(blend));
        }
    }
    resampled.swap(made);
}
