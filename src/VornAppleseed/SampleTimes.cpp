#include "SampleTimes.h"

#include "MessageText.h"

#include "Vorn/Exception.h"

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

void VornAppleseed::Detail::checkSampleTimes(size_t sampleCount, const std::vector<float>& times,
                                             float shutterOpen, float shutterClose)
{
    if (sampleCount != times.size())
    {
        throw Vorn::Exception("Number of motion samples and times must be equal.");
    }
    if (sampleCount == 0)
    {
        throw Vorn::Exception("Number of motion samples must be at least 1.");
    }
    // An infinite time places no sample and a time that is not a number has no order: the
    // resampler's search and blends rely on both.
    for (size_t i = 0; i < times.size(); ++i)
    {
        if (!std::isfinite(times[i]))
        {
            throw Vorn::Exception(
                VornAppleseed::MessageText::compose("Motion sample time ", i, " is not finite."));
        }
    }
    if (!std::isfinite(shutterOpen) || !std::isfinite(shutterClose))
    {
        throw Vorn::Exception("Shutter times must be finite.");
    }
    for (size_t i = 1; i < times.size(); ++i)
    {
        if (times[i] < times[i - 1])
        {
            throw Vorn::Exception("Motion sample times must be in ascending order.");
        }
    }
}

std::vector<VornAppleseed::Detail::KeyPlacement>
VornAppleseed::Detail::placeKeys(const std::vector<float>& times, float shutterOpen,
                                 float shutterClose)
{
    const int32_t count = resampledCount(times.size());
    const float span = shutterClose - shutterOpen;
    const float den = float(count - 1);

    std::vector<KeyPlacement> placements;
    placements.reserve(size_t(std::max(count, int32_t(0))));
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
            placements.push_back({0, false, 0.0});
        }
        else if (place.k == times.size())
        {
            placements.push_back({times.size() - 1, false, 0.0});
        }
        else
        {
            placements.push_back({place.k - 1, true, place.x});
        }
    }
    return placements;
}

size_t VornAppleseed::Detail::sampleNearestShutterMiddle(const std::vector<float>& times,
                                                         float shutterOpen, float shutterClose)
{
    const double middle = 0.5 * (double(shutterOpen) + double(shutterClose));
    size_t nearest = 0;
    double distance = std::fabs(double(times[0]) - middle);
    for (size_t i = 1; i < times.size(); ++i)
    {
        const double d = std::fabs(double(times[i]) - middle);
        if (d < distance)
        {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}
