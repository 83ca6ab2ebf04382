/*
 * Resamples motion samples of a primitive at the key positions that placeKeys() works out for the
 * shutter interval. Each key becomes either a copy of one sample or a linear blend of two
 * neighbours.
 */
#include "VornAppleseed/MotionAlgo.h"

#include "MessageText.h"
#include "SampleTimes.h"

#include "Vorn/Exception.h"
#include "Vorn/Object.h"
#include "Vorn/ObjectInterpolator.h"

#include <vector>

void VornAppleseed::MotionAlgo::resamplePrimitiveKeys(
    const std::vector<const Vorn::Object*>& samples, const std::vector<float>& times,
    float shutterOpen, float shutterClose,
    std::vector<boost::intrusive_ptr<Vorn::Object>>& resampled)
{
    // Cleared before the checks, so that refused times or a null sample also leave it empty.
    resampled.clear();
    Detail::checkSampleTimes(samples.size(), times, shutterOpen, shutterClose);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (!samples[i])
        {
            throw Vorn::Exception(
                VornAppleseed::MessageText::compose("Motion sample ", i, " is null."));
        }
    }

    const std::vector<Detail::KeyPlacement> placements =
        Detail::placeKeys(times, shutterOpen, shutterClose);

    // Filled aside, so that `resampled` stays empty when a blend fails.
    std::vector<boost::intrusive_ptr<Vorn::Object>> made;
    made.reserve(placements.size());
    for (const Detail::KeyPlacement& place : placements)
    {
        const Vorn::Object* first = samples[place.first];
        if (!place.blends)
        {
            // A copy, because the samples are const and the result holds objects of its own.
            made.push_back(first->copy());
            continue;
        }
        // A blending key needs a sample after place.first: with first 2 and x 0.25, samples 2 and
        // 3 are blended.
        Vorn::ObjectPtr blend =
            Vorn::linearObjectInterpolation(first, samples[place.first + 1], place.x);
        // A null blend is how the interpolator reports a pair it cannot blend.
        if (!blend)
        {
            throw Vorn::Exception(
                VornAppleseed::MessageText::compose("Motion samples ", place.first, " and ",
                                                    place.first + 1, " cannot be interpolated."));
        }
        made.push_back(std::move(blend));
    }
    resampled.swap(made);
}
