// Tests of MotionAlgo.

#include "VornAppleseed/MotionAlgo.h"

#include "MeshTestUtils.h"
#include "SampleTimeCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MeshTestUtils;
using namespace TestUtils;

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// Each entry is a counted reference, so the keys outlive the call that made them and a test can
// hold them beside the samples.
typedef std::vector<Vorn::ObjectPtr> Resampled;

// One FloatData sample per value: their blends show the blend factor itself.
std::vector<Vorn::ObjectPtr> floatSamples(const std::vector<float>& values)
{
    std::vector<Vorn::ObjectPtr> result;
    for (const float value : values)
    {
        result.push_back(new Vorn::FloatData(value));
    }
    return result;
}

// The cast is unchecked: pass only a FloatData, or a key blended or copied from floatSamples().
float valueOf(const Vorn::ObjectPtr& object)
{
    return static_cast<const Vorn::FloatData*>(object.get())->readable();
}

// Starts from an empty result, so the tests about old contents and about failures call
// resamplePrimitiveKeys() themselves with a filled one.
Resampled resample(const std::vector<Vorn::ObjectPtr>& samples, const std::vector<float>& times,
                   float shutterOpen, float shutterClose)
{
    Resampled resampled;
    VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw(samples), times, shutterOpen, shutterClose,
                                                     resampled);
    return resampled;
}

// All three vertices share the same x, so a blend of meshAt(a) and meshAt(b) at factor f stands at
// a + f * (b - a), and reading one vertex is enough.
MeshPrimitivePtr meshAt(float x)
{
    return makeMesh({3}, {0, 1, 2}, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}});
}

// Reads vertex 0 only. The mesh must hold a "P" of V3f values that is not empty, since nothing
// here checks for it.
float xOf(const Vorn::ObjectPtr& mesh)
{
    return static_cast<const MeshPrimitive*>(mesh.get())
        ->variableData<Vorn::V3fVectorData>("P")
        ->readable()[0]
        .x;
}

// A new object of the same content: a copy, never the sample itself.
void expectCopyOf(const Vorn::ObjectPtr& made, const Vorn::ObjectPtr& sample)
{
    // Equal content alone would also pass if the sample's own pointer were handed out, so identity
    // is checked first.
    EXPECT_NE(made.get(), sample.get());
    EXPECT_TRUE(made->isEqualTo(sample.get()));
}

} // namespace

TEST(MotionAlgoResample, WorkedExampleCopiesTheEndsAndBlendsBetween)
{
    // Shutter and times (-0.25, 0, 0.25): new times -0.25, -1/12, 1/12, 0.25.
    const std::vector<Vorn::ObjectPtr> samples = {meshAt(0), meshAt(3), meshAt(6)};

    // Four keys cut the span of 0.5 into steps of 1/6. The key at -1/12 is 1/6 past the first
    // sample, 2/3 of the 0.25 to the next: 0 + 2/3 * 3 = 2. The key at 1/12 is 1/3 of the way from
    // 3 to 6: 4.
    const Resampled resampled = resample(samples, {-0.25f, 0, 0.25f}, -0.25f, 0.25f);

    ASSERT_EQ(resampled.size(), 4u);
    expectCopyOf(resampled[0], samples[0]);
    EXPECT_NEAR(xOf(resampled[1]), 2.0f, 1e-6f); // samples 0 and 1 at 2/3
    EXPECT_NEAR(xOf(resampled[2]), 4.0f, 1e-6f); // samples 1 and 2 at 1/3
    expectCopyOf(resampled[3], samples[2]);
}

TEST(MotionAlgoResample, TimesAndBlendFactorsAreSinglePrecision)
{
    // Shutter (0.1, 0.7): the new time 2/3 of the way is 0.49999997 in single precision, and the
    // factor between 0.3 and 0.7 then 0.499999911; evaluated in double it would be 0.49999994.
    const Resampled resampled = resample(floatSamples({0, 0, 1}), {0.1f, 0.3f, 0.7f}, 0.1f, 0.7f);

    // Key 2 lies between the samples of value 0 and 1, so its value is the factor itself. The
    // comparison below is exact, as a tolerance would hide the difference between the two
    // precisions.
    ASSERT_EQ(resampled.size(), 4u);
    EXPECT_EQ(valueOf(resampled[2]), 0.499999911f);
}

TEST(MotionAlgoResample, AnInnerTimeGivesABlendAtOneNotACopy)
{
    // The new time 1/3 equals times[1], so the key is sample 0 blended towards sample 1 at 1: it
    // has sample 1's "P", but keeps the variable that only sample 0 has.
    const MeshPrimitivePtr first = meshAt(0);
    // The x of key 1 cannot tell a blend at 1 from a copy of sample 1, since both give 1. This
    // extra variable can: a copy of sample 1 would lack it.
    setVariable(first.get(), "onlyInFirst", PrimitiveVariable::Constant, new Vorn::FloatData(7));
    const std::vector<Vorn::ObjectPtr> samples = {first, meshAt(1), meshAt(2), meshAt(3)};

    // Four samples stay four keys, at 0, 1/3, 2/3 and 1. Only the sample at 0.9 is off that even
    // spacing.
    const Resampled resampled = resample(samples, {0, 1 / 3.0f, 0.9f, 1}, 0, 1);

    ASSERT_EQ(resampled.size(), 4u);
    EXPECT_EQ(xOf(resampled[1]), 1.0f);
    EXPECT_EQ(static_cast<const MeshPrimitive*>(resampled[1].get())->variables.count("onlyInFirst"),
              1u);
}

namespace
{

struct CountCase
{
    const char* name;
    size_t samples;
    size_t resampled;
};

class MotionAlgoCounts : public testing::TestWithParam<CountCase>
{
};

// Counts that are powers of two stay as they are; the others go up to the next one, as 5 to 8 and
// 9 to 16.
const CountCase CountCases[] = {
    {"One", 1, 1}, {"Two", 2, 2}, {"Three", 3, 4}, {"Five", 5, 8}, {"Six", 6, 8}, {"Nine", 9, 16},
};

} // namespace

TEST_P(MotionAlgoCounts, RoundUpToAPowerOfTwoAcrossTheShutter)
{
    const CountCase& c = GetParam();
    std::vector<float> times;
    for (size_t i = 0; i < c.samples; ++i)
    {
        times.push_back(float(i));
    }
    const std::vector<Vorn::ObjectPtr> samples = floatSamples(times);
    // With one sample this is 0, so the case "One" runs with a shutter that opens and closes at
    // the same time.
    const float last = times.back();

    const Resampled resampled = resample(samples, times, 0, last);

    ASSERT_EQ(resampled.size(), c.resampled);
    expectCopyOf(resampled.front(), samples.front());
    expectCopyOf(resampled.back(), samples.back());
    // Starting at 1 leaves out the key already checked as a copy, and keeps the case of one key
    // from dividing by c.resampled - 1 = 0. For "Five", key 3 of 8 is expected at 4 * 3 / 7, about
    // 1.714.
    for (size_t i = 1; i < resampled.size(); ++i)
    {
        // The samples' values are their times, so each key's value is its time.
        EXPECT_NEAR(valueOf(resampled[i]), last * float(i) / float(c.resampled - 1), 1e-5f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionAlgoCounts, testing::ValuesIn(CountCases), CaseName());

namespace
{

struct ClampCase
{
    const char* name;
    std::vector<float> times;
    float shutterOpen, shutterClose;
};

class MotionAlgoClamps : public testing::TestWithParam<ClampCase>
{
};

const ClampCase ClampCases[] = {
    {"ShutterOutsideTheSamples", {0.2f, 0.8f}, 0, 1},
    // The span overflows: the first new time is not a number, and still gets the first sample.
    {"SpanTooLargeForAFloat",
     {0, 1},
     -std::numeric_limits<float>::max(),
     std::numeric_limits<float>::max()},
};

} // namespace

TEST_P(MotionAlgoClamps, ShutterEndsBeyondTheSamplesGetCopiesOfTheEndSamples)
{
    const ClampCase& c = GetParam();
    // The values lie far apart, so a key extrapolated or blended instead of copied would differ
    // from both.
    const std::vector<Vorn::ObjectPtr> samples = floatSamples({10, 20});

    const Resampled resampled = resample(samples, c.times, c.shutterOpen, c.shutterClose);

    ASSERT_EQ(resampled.size(), 2u);
    expectCopyOf(resampled[0], samples[0]);
    expectCopyOf(resampled[1], samples[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionAlgoClamps, testing::ValuesIn(ClampCases), CaseName());

TEST(MotionAlgoResample, ASingleSampleGivesOneCopyWhateverItsTime)
{
    const std::vector<Vorn::ObjectPtr> samples = {meshAt(5)};

    const Resampled resampled = resample(samples, {0.5f}, 0, 1);

    ASSERT_EQ(resampled.size(), 1u);
    expectCopyOf(resampled[0], samples[0]);
}

TEST(MotionAlgoResample, OldContentsAreDroppedFirst)
{
    const Vorn::ObjectPtr old = new Vorn::FloatData(99);
    // With the variable above, the object now has three references. A count of 1 at the end shows
    // that both entries were released, not just hidden behind the new keys.
    Resampled resampled = {old, old};
    const std::vector<Vorn::ObjectPtr> samples = floatSamples({0, 1});

    VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw(samples), {0, 1}, 0, 1, resampled);

    ASSERT_EQ(resampled.size(), 2u);
    EXPECT_EQ(old->refCount(), 1u);
    EXPECT_EQ(valueOf(resampled[0]), 0.0f);
    EXPECT_EQ(valueOf(resampled[1]), 1.0f);
}

namespace
{

struct ResampleErrorCase
{
    const char* name;
    std::vector<Vorn::ObjectPtr> samples;
    std::vector<float> times;
    std::string message;
};

class MotionAlgoErrors : public testing::TestWithParam<ResampleErrorCase>
{
};

// In the second case the keys at 0 and 1/3 need only samples 0 and 1, which match. The key at 2/3
// falls between the times 0.5 and 1, hence the samples 1 and 2 in the message.
const ResampleErrorCase ResampleErrorCases[] = {
    {"NullSample", {new Vorn::FloatData(0), nullptr}, {0, 1}, "Motion sample 1 is null."},
    {"MeshesOfDifferentSizes",
     {meshAt(0), meshAt(1), twoTriangles()},
     {0, 0.5f, 1},
     "Motion samples 1 and 2 cannot be interpolated."},
};

} // namespace

TEST_P(MotionAlgoErrors, ThrowAndLeaveTheResultEmpty)
{
    const ResampleErrorCase& c = GetParam();
    // The entry put in here makes the final check meaningful: an empty result then proves that a
    // failed call also clears what it was given.
    Resampled resampled = {new Vorn::FloatData(99)};

    const std::string message = exceptionText(
        [&] {
            VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw(c.samples), c.times, 0, 1,
                                                             resampled);
        });

    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(resampled.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionAlgoErrors, testing::ValuesIn(ResampleErrorCases),
                         CaseName());

namespace
{

using SampleTimeCases::SampleTimeErrorCase;

// Runs the table of bad sample times that the ObjectAlgo tests also use, so both entry points must
// refuse them with the same texts.
class MotionAlgoSampleTimeErrors : public testing::TestWithParam<SampleTimeErrorCase>
{
};

} // namespace

TEST_P(MotionAlgoSampleTimeErrors, ThrowAndLeaveTheResultEmpty)
{
    const SampleTimeErrorCase& c = GetParam();
    const std::vector<Vorn::ObjectPtr> samples = SampleTimeCases::meshes(c.samples);
    Resampled resampled = {new Vorn::FloatData(99)};

    const std::string message = exceptionText(
        [&]
        {
            VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw(samples), c.times, c.shutterOpen,
                                                             c.shutterClose, resampled);
        });

    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(resampled.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionAlgoSampleTimeErrors,
                         testing::ValuesIn(SampleTimeCases::sampleTimeErrorCases()), CaseName());

namespace
{

struct WideTimesCase
{
    const char* name;
    std::vector<float> times;
    float shutterOpen;
    float shutterClose;
    // The blend factors of the new samples, as the values of samples 0 and 1 show them.
    std::vector<float> expected;
};

class MotionAlgoWideTimes : public testing::TestWithParam<WideTimesCase>
{
};

// Largest - -Largest is infinite as a float but about 6.8056e38 as a double, the divisor written
// out below. A key at 0 is then 0.5 of the way, and one at 3e38 is (3e38 + 3.4028e38) / 6.8056e38,
// about 0.941. In the other two cases the keys fall on or beyond the end samples, giving 0 and 1.
const float Largest = std::numeric_limits<float>::max();

// Finite times whose differences overflow a float are blended in double precision.
const WideTimesCase WideTimesCases[] = {
    {"SpanOfTimesOverflows",
     {-Largest, Largest},
     0,
     3e38f,
     {0.5f, float((3e38 + 0.5 * 6.805646932770577e38) / 6.805646932770577e38)}},
    {"SpanOfShutterOverflows", {-1, 1}, -Largest, Largest, {0, 1}},
    {"BothOverflow", {-Largest, Largest}, -Largest, Largest, {0, 1}},
};

} // namespace

TEST_P(MotionAlgoWideTimes, GiveFiniteBlendsBetweenTheSamples)
{
    const WideTimesCase& c = GetParam();
    const std::vector<Vorn::ObjectPtr> samples = floatSamples({0, 1});

    const Resampled resampled = resample(samples, c.times, c.shutterOpen, c.shutterClose);

    ASSERT_EQ(resampled.size(), c.expected.size());
    for (size_t i = 0; i < resampled.size(); ++i)
    {
        // A factor that became infinite or not a number fails here too, since every expected value
        // is finite.
        EXPECT_FLOAT_EQ(valueOf(resampled[i]), c.expected[i]) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionAlgoWideTimes, testing::ValuesIn(WideTimesCases), CaseName());
