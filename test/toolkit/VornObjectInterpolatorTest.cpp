/*
 * Checks linearObjectInterpolation on pairs of objects: a table gives two inputs, a weight and the
 * expected blend, or null where the pair cannot be blended. Two further tests cover what a table
 * cannot show well: that weights 0 and 1 give back the inputs exactly, and that the result has
 * storage of its own.
 */
#include "Vorn/GeometricTypedData.h"
#include "Vorn/ObjectInterpolator.h"
#include "Vorn/TypedData.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Vorn;

using TestUtils::operator<<;

struct BlendCase
{
    const char* name;
    ObjectPtr a;
    ObjectPtr b;
    // The weight of b: 0 gives a, 1 gives b. It is not held to that range, and values beyond it
    // extrapolate.
    double x;
    ObjectPtr expected; // null: the pair cannot be blended
};

// Blends are a + x * (b - a). Float: 1 + 0.25 * 2 = 1.5; with x = 2 it is 5, past b. Ints round to
// the nearest: 2.6 becomes 3, -2.4 becomes -2, and 1 + 0.5 * 3 = 2.5 becomes 3. M44f() is the
// identity and M44f(3) is 3 throughout, so the diagonal gives (1 + 3) / 2 = 2 and the rest 1.5.
// Vectors blend element by element and need equal sizes; two empty ones give an empty one.
std::vector<BlendCase> blendCases()
{
    using Imath::Color3f;
    using Imath::V2f;
    using Imath::V3f;
    return {
        {"Float", new FloatData(1.0f), new FloatData(3.0f), 0.25, new FloatData(1.5f)},
        {"FloatBeyondB", new FloatData(1.0f), new FloatData(3.0f), 2.0, new FloatData(5.0f)},
        {"Double", new DoubleData(-2.0), new DoubleData(2.0), 0.125, new DoubleData(-1.5)},
        {"IntRoundsUp", new IntData(0), new IntData(10), 0.26, new IntData(3)},
        {"IntHalfRoundsAwayFromZero", new IntData(1), new IntData(4), 0.5, new IntData(3)},
        {"IntRoundsDown", new IntData(0), new IntData(-10), 0.24, new IntData(-2)},
        {"V2f", new V2fData(V2f(0, 4)), new V2fData(V2f(2, 8)), 0.5, new V2fData(V2f(1, 6))},
        {"V3f", new V3fData(V3f(0)), new V3fData(V3f(1, 2, 4)), 0.75,
         new V3fData(V3f(0.75f, 1.5f, 3))},
        {"Color3f", new Color3fData(Color3f(1, 0, 0)), new Color3fData(Color3f(0, 0, 1)), 0.5,
         new Color3fData(Color3f(0.5f, 0, 0.5f))},
        {"M33f", new M33fData(Imath::M33f(1)), new M33fData(Imath::M33f(3)), 0.5,
         new M33fData(Imath::M33f(2))},
        {"M44f", new M44fData(Imath::M44f()), new M44fData(Imath::M44f(3)), 0.5,
         new M44fData(Imath::M44f(2, 1.5f, 1.5f, 1.5f, 1.5f, 2, 1.5f, 1.5f, 1.5f, 1.5f, 2, 1.5f,
                                  1.5f, 1.5f, 1.5f, 2))},
        {"FloatVector", new FloatVectorData({0, 1}), new FloatVectorData({4, 3}), 0.25,
         new FloatVectorData({1, 1.5f})},
        {"EmptyFloatVectors", new FloatVectorData, new FloatVectorData, 0.5, new FloatVectorData},
        {"DoubleVector", new DoubleVectorData({2}), new DoubleVectorData({4}), 0.5,
         new DoubleVectorData({3})},
        {"V2fVectorKeepsTheFirstInterpretation",
         new V2fVectorData({V2f(0), V2f(1)}, GeometricData::UV),
         new V2fVectorData({V2f(1), V2f(0)}, GeometricData::None), 0.5,
         new V2fVectorData({V2f(0.5f), V2f(0.5f)}, GeometricData::UV)},
        {"V3fVector", new V3fVectorData({V3f(0, 0, 0)}, GeometricData::Point),
         new V3fVectorData({V3f(2, 4, 8)}, GeometricData::Point), 0.5,
         new V3fVectorData({V3f(1, 2, 4)}, GeometricData::Point)},
        {"Color3fVector", new Color3fVectorData({Color3f(0)}), new Color3fVectorData({Color3f(1)}),
         0.5, new Color3fVectorData({Color3f(0.5f)})},

        {"VectorsOfOtherSizes", new V3fVectorData({V3f(0)}), new V3fVectorData({V3f(0), V3f(1)}),
         0.5, nullptr},
        {"OtherTypes", new FloatData(0.0f), new DoubleData(1.0), 0.5, nullptr},
        {"IntVectorsHoldIndices", new IntVectorData({0, 1}), new IntVectorData({2, 3}), 0.5,
         nullptr},
        {"Strings", new StringData("a"), new StringData("b"), 0.5, nullptr},
        {"Bools", new BoolData(false), new BoolData(true), 0.5, nullptr},
        {"V2i", new V2iData(Imath::V2i(0)), new V2iData(Imath::V2i(2)), 0.5, nullptr},
        {"Splines", new SplineffData, new SplineffData, 0.5, nullptr},
        {"NullA", nullptr, new FloatData(1.0f), 0.5, nullptr},
        {"NullB", new FloatData(1.0f), nullptr, 0.5, nullptr},
    };
}

class VornObjectInterpolatorBlend : public testing::TestWithParam<BlendCase>
{
};

TEST_P(VornObjectInterpolatorBlend, Blends)
{
    const BlendCase& c = GetParam();
    // A deep copy taken beforehand, to show at the end that blending left the input as it was.
    // Rows with a null input have nothing to copy.
    const ObjectPtr aBefore = c.a ? c.a->copy() : nullptr;
    const ObjectPtr result = linearObjectInterpolation(c.a.get(), c.b.get(), c.x);
    // A pair that cannot be blended gives null, not an exception or one of the inputs; nothing
    // further can be checked on it.
    if (!c.expected)
    {
        EXPECT_EQ(result, nullptr);
        return;
    }
    ASSERT_NE(result, nullptr);
    // The result must be a new object even when its value equals an input's, as with the two empty
    // vectors.
    EXPECT_NE(result, c.a);
    EXPECT_NE(result, c.b);
    EXPECT_EQ(result->typeId(), c.a->typeId());
    // For geometric data this also compares the interpretation, so the UV row fails if the second
    // input's None is taken.
    EXPECT_TRUE(result->isEqualTo(c.expected.get()));
    EXPECT_TRUE(c.a->isEqualTo(aBefore.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, VornObjectInterpolatorBlend, testing::ValuesIn(blendCases()),
                         TestUtils::CaseName());

// Exact comparison is intended. In floats a + (b - a) can miss b by a rounding step, so the end at
// 1 needs a form such as a * (1 - x) + b * x, where the other term vanishes.
TEST(VornObjectInterpolatorTest, EndsReproduceTheInputs)
{
    const V3fVectorDataPtr a = new V3fVectorData({Imath::V3f(0.1f, 0.2f, 0.3f)});
    const V3fVectorDataPtr b = new V3fVectorData({Imath::V3f(0.7f, -0.2f, 3.3f)});
    EXPECT_TRUE(linearObjectInterpolation(a.get(), b.get(), 0.0)->isEqualTo(a.get()));
    EXPECT_TRUE(linearObjectInterpolation(a.get(), b.get(), 1.0)->isEqualTo(b.get()));
}

TEST(VornObjectInterpolatorTest, ResultDoesNotShareTheInputsStorage)
{
    // Equal contents on purpose: a shortcut that returned the first input's storage would give the
    // right values and be noticed only by the write below.
    const FloatVectorDataPtr a = new FloatVectorData({1, 2});
    const FloatVectorDataPtr b = new FloatVectorData({1, 2});
    FloatVectorDataPtr result =
        runTimeCast<FloatVectorData>(linearObjectInterpolation(a.get(), b.get(), 0.5));
    ASSERT_NE(result, nullptr);
    // Changes the result in place; with shared storage, a's first element would become 9 as well.
    result->writable()[0] = 9.0f;
    EXPECT_EQ(a->readable()[0], 1.0f);
    // The addresses are compared after the write, so the two must be separate vectors by now.
    EXPECT_NE(&result->readable(), &a->readable());
}

} // namespace
