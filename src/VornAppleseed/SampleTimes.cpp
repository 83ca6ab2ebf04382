#include "SampleTimes.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <cmath>

void VornAppleseed::MotionAlgo::Detail::checkSampleTimes(size_t sampleCount,
                                                         const std::vector<float>& times,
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
            throw Vorn::Exception(boost::format("Motion sample time %1% is not finite.") % i);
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
