#include "VornAppleseed/ObjectAlgo.h"

#include "CurvesConversion.h"
#include "KeyPoses.h"
#include "MeshSubdivision.h"
#include "MessageText.h"
#include "SampleCount.h"
#include "SampleTimes.h"
#include "VornAppleseed/CurvesAlgo.h"
#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/Object.h"
#include "Vorn/TypeIds.h"

#include "renderer/api/object.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// The two refusals differ by a prefix, but callers and log filters match both texts as they
// stand, so neither is to be brought in line with the other.
const char* const UnsupportedPrimitive = "AppleseedRenderer: Unsupported primitive";
const char* const UnsupportedMotionPrimitive = "Unsupported primitive";

// Relative closeness of `value` to `reference` (absolute next to zero). Not symmetric: the
// reference is always the numerator.
bool approximatelyEqual(float reference, float value)
{
    // A quotient within 1% of one, or, where either side is zero, the other below 0.01.
    const float absolute = 0.01f;
    const float lowestQuotient = 0.99f;
    const float highestQuotient = 1.01f;
    if (reference == 0.0f)
    {
        return std::fabs(value) < absolute;
    }
    if (value == 0.0f)
    {
        return std::fabs(reference) < absolute;
    }
    // Decided without dividing where the quotient would overflow or underflow.
    const float absReference = std::fabs(reference);
    const float absValue = std::fabs(value);
    if (absValue < 1.0f && absReference > absValue * std::numeric_limits<float>::max())
    {
        return false;
    }
    if (absValue > 1.0f && absReference < absValue * std::numeric_limits<float>::min())
    {
        return false;
    }
    // A quotient that is not a number fails both comparisons.
    const float quotient = reference / value;
    return quotient >= lowestQuotient && quotient <= highestQuotient;
}

// True when the samples at `times` already stand where the deformation keys do: a power of two of
// them, from shutter open to shutter close, evenly spaced.
bool timesFitShutter(const std::vector<float>& times, float shutterOpen, float shutterClose)
{
    const size_t count = times.size();
    if (!VornAppleseed::Detail::isPowerOfTwoOrZero(count) ||
        !approximatelyEqual(shutterOpen, times[0]) ||
        !approximatelyEqual(shutterClose, times[count - 1]))
    {
        return false;
    }
    if (count > 1)
    {
        const float spacing = times[1] - times[0];
        for (size_t i = 1; i < count; ++i)
        {
            if (!approximatelyEqual(spacing, times[i] - times[i - 1]))
            {
                return false;
            }
        }
    }
    return true;
}

// Throws what makes motion samples unconvertible before any mesh is read.
void checkSamples(const std::vector<const Vorn::Object*>& samples, const std::vector<float>& times,
                  float shutterOpen, float shutterClose)
{
    VornAppleseed::Detail::checkSampleTimes(samples.size(), times, shutterOpen, shutterClose);
    if (!VornAppleseed::ObjectAlgo::isPrimitiveSupported(samples[0]))
    {
        throw Vorn::Exception(UnsupportedMotionPrimitive);
    }
    const Vorn::TypeId typeId = samples[0]->typeId();
    for (size_t i = 1; i < samples.size(); ++i)
    {
        if (!samples[i] || samples[i]->typeId() != typeId)
        {
            throw Vorn::Exception("Inconsistent object types.");
        }
    }
}

// Whether two samples' bases are one: the same step, and every entry equal or of the same bits,
// so that a basis holding not-a-number is one with itself (and refused as unsupported, as it is
// alone), while zeros of either sign stay equal.
bool sameBasis(const Vorn::CubicBasisf& a, const Vorn::CubicBasisf& b)
{
    if (a.step != b.step)
    {
        return false;
    }
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            const float x = a.matrix[row][column];
            const float y = b.matrix[row][column];
            if (!(x == y) && std::memcmp(&x, &y, sizeof(x)) != 0)
            {
                return false;
            }
        }
    }
    return true;
}

// Moving curves, whose samples checkSamples() has checked: appleseed's curve objects cannot move,
// so the one sample nearest the shutter's middle is converted, once every sample is known to have
// the first's topology. Warns that the others are left out when there are any.
renderer::Object* convertCurvesSamples(const std::vector<const Vorn::Object*>& samples,
                                       const std::vector<float>& times, float shutterOpen,
                                       float shutterClose)
{
    const auto* first = static_cast<const VornScene::CurvesPrimitive*>(samples[0]);
    for (size_t i = 1; i < samples.size(); ++i)
    {
        const auto* sample = static_cast<const VornScene::CurvesPrimitive*>(samples[i]);
        if (sample->periodic() != first->periodic() ||
            !sameBasis(sample->basis(), first->basis()) ||
            !sample->verticesPerCurve()->isEqualTo(first->verticesPerCurve()))
        {
            throw Vorn::Exception(VornAppleseed::MessageText::compose(
                "Inconsistent curves: motion sample ", i,
                " differs from motion sample 0 in its vertex counts, basis or periodicity."));
        }
    }
    const size_t chosen =
        VornAppleseed::Detail::sampleNearestShutterMiddle(times, shutterOpen, shutterClose);
    renderer::Object* object = VornAppleseed::CurvesAlgo::convert(
        static_cast<const VornScene::CurvesPrimitive*>(samples[chosen]));
    if (samples.size() > 1)
    {
        Vorn::msg(Vorn::MessageHandler::Warning, VornAppleseed::Detail::CurvesWarningContext,
                  VornAppleseed::MessageText::compose(
                      "Curves are not deformation-blurred: only motion sample ", chosen, " (time ",
                      times[chosen], ", the nearest the shutter's middle) is converted."));
    }
    return object;
}

} // namespace

bool VornAppleseed::ObjectAlgo::isPrimitiveSupported(const Vorn::Object* object)
{
    return object && (object->isInstanceOf(Vorn::MeshPrimitiveTypeId) ||
                      object->isInstanceOf(Vorn::CurvesPrimitiveTypeId));
}

renderer::Object* VornAppleseed::ObjectAlgo::convert(const Vorn::Object* object)
{
    // Meshes first, each kind asked once: a back-end converts many of them.
    if (object && object->isInstanceOf(Vorn::MeshPrimitiveTypeId))
    {
        return MeshAlgo::convert(object);
    }
    if (const auto* curves = Vorn::runTimeCast<VornScene::CurvesPrimitive>(object))
    {
        return CurvesAlgo::convert(curves);
    }
    throw Vorn::Exception(UnsupportedPrimitive);
}

renderer::Object* VornAppleseed::ObjectAlgo::convert(const Vorn::Object* object,
                                                     const SubdivisionOptions& options)
{
    if (!isPrimitiveSupported(object))
    {
        throw Vorn::Exception(UnsupportedPrimitive);
    }
    // Subdivision concerns meshes only, but the options are checked whatever the object, as for a
    // mesh that is not refined.
    if (!Detail::refinesMesh(object, options))
    {
        return convert(object);
    }
    return MeshAlgo::convert(object, options);
}

renderer::Object*
VornAppleseed::ObjectAlgo::convert(const std::vector<const Vorn::Object*>& samples,
                                   const std::vector<float>& times, float shutterOpen,
                                   float shutterClose)
{
    checkSamples(samples, times, shutterOpen, shutterClose);
    if (samples[0]->isInstanceOf(Vorn::CurvesPrimitiveTypeId))
    {
        return convertCurvesSamples(samples, times, shutterOpen, shutterClose);
    }
    if (timesFitShutter(times, shutterOpen, shutterClose))
    {
        return MeshAlgo::convert(samples);
    }
    // The keys are written straight from the samples where that is bit for bit what converting
    // the resampled meshes gives; anything else is resampled into meshes first.
    const std::vector<Detail::KeyPlacement> placements =
        Detail::placeKeys(times, shutterOpen, shutterClose);
    std::vector<Detail::KeyPose> poses;
    poses.reserve(placements.size());
    for (const Detail::KeyPlacement& place : placements)
    {
        poses.push_back({samples[place.first], place.blends ? samples[place.first + 1] : nullptr,
                         float(place.x)});
    }
    if (renderer::Object* converted = Detail::convertPoses(poses))
    {
        return converted;
    }
    std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
    MotionAlgo::resamplePrimitiveKeys(samples, times, shutterOpen, shutterClose, resampled);
    return MeshAlgo::convert(resampled);
}

renderer::Object*
VornAppleseed::ObjectAlgo::convert(const std::vector<const Vorn::Object*>& samples,
                                   const std::vector<float>& times, float shutterOpen,
                                   float shutterClose, const SubdivisionOptions& options)
{
    // A cage to refine skips the direct keys of the entry without options: refinement is linear
    // in the positions, so resampled cages refine to the resampled refined meshes.
    if (!Detail::refinesMesh(samples.empty() ? nullptr : samples[0], options))
    {
        return convert(samples, times, shutterOpen, shutterClose);
    }
    checkSamples(samples, times, shutterOpen, shutterClose);
    if (timesFitShutter(times, shutterOpen, shutterClose))
    {
        return MeshAlgo::convert(samples, options);
    }
    std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
    MotionAlgo::resamplePrimitiveKeys(samples, times, shutterOpen, shutterClose, resampled);
    return MeshAlgo::convert(resampled, options);
}
