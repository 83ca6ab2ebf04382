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

// Where a new sample at time t stands among the input: k = 0 copies the first sample, k = the
// number of times copies the last, any other k blends samples k - 1 and k at x.
struct Placement
{
    size_t k;
    double x;
    // False when a difference overflowed in the precision of t, so that x cannot be trusted.
    bool finite;
};

template <typename Real>
Placement placeAt(Real t, const std::vector<float>& times)
{
    const size_t count = times.size();
    if (!std::isfinite(t))
    {
        return {0, 0.0, false};
    }
    if (!(t > Real(times[0])))
    {
        return {0, 0.0, true};
    }
    if (t >= Real(times[count - 1]))
    {
        return {count, 0.0, true};
    }
    const size_t k =
        size_t(std::lower_bound(times.begin(), times.end(), t,
                                [](float time, Real value) { return Real(time) < value; }) -
               times.begin());
    const Real offset = t - Real(times[k - 1]);
    const Real width = Real(times[k]) - Real(times[k - 1]);
    return {k, double(offset / width), std::isfinite(offset) && std::isfinite(width)};
}

} // namespace

void VornAppleseed::MotionAlgo::resamplePrimitiveKeys(
    const std::vector<const Vorn::Object*>& samples, const std::vector<float>& times,
    float shutterOpen, float shutterClose,
    std::vector<boost::intrusive_ptr<Vorn::Object>>& resampled)
{
    resampled.clear();
    Detail::checkSampleTimes(samples.size(), times, shutterOpen, shutterClose);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (!samples[i])
        {
            throw Vorn::Exception(boost::format("Motion sample %1% is null.") % i);
        }
    }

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
        Placement place = placeAt(t, times);
        if (!place.finite)
        {
            // Finite times whose differences overflow a float: placed again in double precision,
            // where every difference of floats is finite.
            const double wide = count == 1 ? double(shutterOpen)
                                           : (double(i) / double(den)) *
                                                     (double(shutterClose) - double(shutterOpen)) +
                                                 double(shutterOpen);
            place = placeAt(wide, times);
        }
        if (place.k == 0)
        {
            made.push_back(samples[0]->copy());
        }
        else if (place.k == times.size())
        {
            made.push_back(samples.back()->copy());
        }
        else
        {
            const size_t k = place.k;
            Vorn::ObjectPtr blend =
                Vorn::linearObjectInterpolation(samples[k - 1], samples[k], place.x);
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
