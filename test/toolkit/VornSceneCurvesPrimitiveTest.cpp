/*
 * Checks which vertex counts curves accept, how many segments and values follow from them, and how
 * curves are copied, compared and blended. Two tables drive the first part: one pairs bad
 * topologies with the exact error text, the other pairs good ones with their segment counts. The
 * blending tests share a fixture that builds two matching sets of curves, a and b, before each
 * test; a test then swaps or alters b and calls blend. Small helpers build new arrays on each
 * call, so primitives share data only where a test hands the same array on.
 */
#include "VornScene/CurvesPrimitive.h"
#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/ObjectInterpolator.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{

using Vorn::CubicBasisf;
using VornScene::CurvesPrimitive;
using VornScene::CurvesPrimitivePtr;
using VornScene::PrimitiveVariable;

// Makes a new array on each call, so two primitives built from equal lists still hold separate
// data.
Vorn::IntVectorDataPtr ints(const std::vector<int>& values)
{
    return new Vorn::IntVectorData(values);
}

// Points along x at 0, 1, 2 and so on, all at the same z. Two sets of one count but different z
// therefore differ in position alone, and a blend can be checked by z.
Vorn::V3fVectorDataPtr points(size_t count, float z = 0.0f)
{
    std::vector<Imath::V3f> values;
    for (size_t i = 0; i < count; ++i)
    {
        values.emplace_back(float(i), 0.0f, z);
    }
    return new Vorn::V3fVectorData(values, Vorn::GeometricData::Point);
}

// A basis of step 2: not one of the standard bases, so it shows the general rule of the step.
const CubicBasisf& stepTwo()
{
    // Static, because the function returns a reference that must outlive the call. The matrix is
    // the B-spline's, so the step is the only difference from that basis.
    static const CubicBasisf basis(CubicBasisf::bSpline().matrix, 2);
    return basis;
}

using TestUtils::operator<<;

// One set of vertex counts that the constructor must refuse, with the message it must give.
struct TopologyCase
{
    const char* name;
    std::vector<int> verticesPerCurve;
    // A function and not a basis: the table is built during static initialisation, when bases
    // defined in another source file may not exist yet. The test body makes the call.
    const CubicBasisf& (*basis)();
    bool periodic;
    const char* message;
};

class CurvesTopologyTest : public testing::TestWithParam<TopologyCase>
{
};

// The vertex counts must be refused by the constructor itself, with no P given. A try block is
// used because the text, which names the curve and the rule it breaks, is checked and not just the
// type.
TEST_P(CurvesTopologyTest, RefusesCurvesWithoutWholeSegments)
{
    const TopologyCase& c = GetParam();
    try
    {
        CurvesPrimitivePtr curves =
            new CurvesPrimitive(ints(c.verticesPerCurve), c.basis(), c.periodic);
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// Several rows put valid curves first, so that the index in the message is tested too. In
// BezierOfFive, 4 and 7 are 3k + 1 for k = 1 and 2, but 5 is not. BezierOfThree is below the
// minimum of 4, and that is what gets reported instead of the step rule. A periodic Bezier curve
// shares its last point with its first, so 6 vertices fit and 4 do not.
const TopologyCase kTopologyCases[] = {
    {"NegativeCount",
     {2, -2},
     &CubicBasisf::linear,
     false,
     "CurvesPrimitive: curve 1 has -2 vertices; a linear curve needs at least 2"},
    {"LinearOfOne",
     {1},
     &CubicBasisf::linear,
     false,
     "CurvesPrimitive: curve 0 has 1 vertices; a linear curve needs at least 2"},
    {"PeriodicLinearOfTwo",
     {3, 2},
     &CubicBasisf::linear,
     true,
     "CurvesPrimitive: curve 1 has 2 vertices; a periodic linear curve needs at least 3"},
    {"BSplineOfThree",
     {4, 3},
     &CubicBasisf::bSpline,
     false,
     "CurvesPrimitive: curve 1 has 3 vertices; a cubic curve needs at least 4"},
    {"PeriodicCatmullRomOfTwo",
     {2},
     &CubicBasisf::catmullRom,
     true,
     "CurvesPrimitive: curve 0 has 2 vertices; a periodic cubic curve needs at least 3"},
    {"BezierOfFive",
     {4, 7, 5},
     &CubicBasisf::bezier,
     false,
     "CurvesPrimitive: curve 2 has 5 vertices; a cubic curve of step 3 needs 3k + 1"},
    {"BezierOfThree",
     {3},
     &CubicBasisf::bezier,
     false,
     "CurvesPrimitive: curve 0 has 3 vertices; a cubic curve needs at least 4"},
    {"PeriodicBezierOfFour",
     {6, 4},
     &CubicBasisf::bezier,
     true,
     "CurvesPrimitive: curve 1 has 4 vertices; a periodic cubic curve of step 3 needs a "
     "multiple of 3"},
    {"StepTwoOfFive",
     {5},
     &stepTwo,
     false,
     "CurvesPrimitive: curve 0 has 5 vertices; a cubic curve of step 2 needs a multiple of 2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CurvesTopologyTest, testing::ValuesIn(kTopologyCases),
                         TestUtils::CaseName());

TEST(CurvesPrimitiveTest, RefusesANullArrayAndAStepOfZero)
{
    EXPECT_THROW(CurvesPrimitivePtr(new CurvesPrimitive(nullptr)), Vorn::Exception);
    // A step of 0 would never move on from the first segment. The 4 vertices used below are enough
    // for a cubic curve, so the step is all there is to refuse.
    const CubicBasisf stepZero(CubicBasisf::bSpline().matrix, 0);
    EXPECT_THROW(CurvesPrimitivePtr(new CurvesPrimitive(ints({4}), stepZero)), Vorn::Exception);
}

// Valid curves with the segments expected of them: segments[i] belongs to verticesPerCurve[i], so
// both lists must have the same length.
struct SegmentsCase
{
    const char* name;
    const CubicBasisf& (*basis)();
    bool periodic;
    std::vector<int> verticesPerCurve;
    std::vector<size_t> segments;
};

class CurvesSegmentsTest : public testing::TestWithParam<SegmentsCase>
{
};

// The segment counts per curve, and the sizes of every interpolation that follow from them.
TEST_P(CurvesSegmentsTest, CountsSegmentsAndVariableSizes)
{
    const SegmentsCase& c = GetParam();
    const CurvesPrimitivePtr curves =
        new CurvesPrimitive(ints(c.verticesPerCurve), c.basis(), c.periodic);
    // Fatal, because the loop below uses the expected list's length to index the curves.
    ASSERT_EQ(curves->numCurves(), c.segments.size());
    size_t ends = 0;
    size_t segments = 0;
    for (size_t curve = 0; curve < c.segments.size(); ++curve)
    {
        EXPECT_EQ(curves->numSegments(curve), c.segments[curve]) << "curve " << curve;
        segments += c.segments[curve];
        // An open curve of n segments has n + 1 segment ends; on a periodic one the last end is
        // the first again, which leaves n. Open B-splines of 4 and 8 vertices have 1 + 5 segments
        // and so 2 + 6 = 8 ends.
        ends += c.segments[curve] + (c.periodic ? 0 : 1);
    }
    EXPECT_EQ(curves->numSegments(), segments);
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::Constant), 1u);
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::Uniform), c.segments.size());
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::Vertex),
              size_t(std::accumulate(c.verticesPerCurve.begin(), c.verticesPerCurve.end(), 0)));
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::Varying), ends);
    // On curves, FaceVarying means the same as Varying: one value per segment end.
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::FaceVarying), ends);
    // An invalid interpolation has size 0 and does not throw.
    EXPECT_EQ(curves->variableSize(PrimitiveVariable::Invalid), 0u);
}

// An open cubic curve of n vertices has (n - 4) / step + 1 segments, so a Bezier of 10 has 6 / 3 +
// 1 = 3. An open linear curve has n - 1, and a periodic curve n / step, so 9 Bezier vertices give
// 3. NoCurves shows that an empty primitive is valid: its sizes are 0 apart from Constant, which
// stays 1.
const SegmentsCase kSegmentsCases[] = {
    {"Linear", &CubicBasisf::linear, false, {2, 5}, {1, 4}},
    {"PeriodicLinear", &CubicBasisf::linear, true, {3, 5}, {3, 5}},
    {"BSpline", &CubicBasisf::bSpline, false, {4, 8}, {1, 5}},
    {"PeriodicBSpline", &CubicBasisf::bSpline, true, {3, 8}, {3, 8}},
    {"CatmullRom", &CubicBasisf::catmullRom, false, {5}, {2}},
    {"Bezier", &CubicBasisf::bezier, false, {4, 10}, {1, 3}},
    {"PeriodicBezier", &CubicBasisf::bezier, true, {3, 9}, {1, 3}},
    {"StepTwo", &stepTwo, false, {4, 8}, {1, 3}},
    {"PeriodicStepTwo", &stepTwo, true, {4, 6}, {2, 3}},
    {"NoCurves", &CubicBasisf::bSpline, false, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CurvesSegmentsTest, testing::ValuesIn(kSegmentsCases),
                         TestUtils::CaseName());

// The constructor treats its two arrays differently: the counts are its own, while P is the
// caller's array.
TEST(CurvesPrimitiveTest, KeepsItsTopologyAndSharesP)
{
    const Vorn::IntVectorDataPtr verticesPerCurve = ints({4, 6});
    const Vorn::V3fVectorDataPtr p = points(10);
    const CurvesPrimitivePtr curves =
        new CurvesPrimitive(verticesPerCurve, CubicBasisf::catmullRom(), true, p);
    EXPECT_EQ(curves->typeId(), Vorn::CurvesPrimitiveTypeId);
    EXPECT_STREQ(curves->typeName(), "CurvesPrimitive");
    EXPECT_TRUE(curves->isInstanceOf(Vorn::PrimitiveTypeId));
    EXPECT_EQ(curves->basis(), CubicBasisf::catmullRom());
    EXPECT_TRUE(curves->periodic());
    // Compares pointers, not values: P must be the very array passed in.
    EXPECT_EQ(curves->variableData<Vorn::V3fVectorData>("P", PrimitiveVariable::Vertex), p.get());

    // The curves keep their own counts: the caller's later writes do not reach them.
    verticesPerCurve->writable()[0] = 5;
    EXPECT_EQ(curves->verticesPerCurve()->readable(), (std::vector<int>{4, 6}));

    // With two curves the last index is 1, so 2 is the first one out of range.
    EXPECT_THROW(curves->numSegments(2), Vorn::Exception);
}

TEST(CurvesPrimitiveTest, DefaultsToOpenLinearCurvesWithoutVariables)
{
    const CurvesPrimitivePtr curves = new CurvesPrimitive(ints({3}));
    EXPECT_EQ(curves->basis(), CubicBasisf::linear());
    EXPECT_FALSE(curves->periodic());
    // Without a P argument there is no "P" entry at all, not even an empty one.
    EXPECT_TRUE(curves->variables.empty());
}

TEST(CurvesPrimitiveTest, CopiesAreEqualAndEachTopologyDifferenceCounts)
{
    const CurvesPrimitivePtr curves =
        new CurvesPrimitive(ints({4, 5}), CubicBasisf::bSpline(), false, points(9));
    const CurvesPrimitivePtr copy = curves->copy();
    EXPECT_NE(copy, curves);
    EXPECT_TRUE(copy->isEqualTo(curves.get()));
    // Unlike the constructor, which shares the P it is given, copy() makes new data. Writing to
    // the copy's points does not change the original.
    EXPECT_NE(copy->variables.at("P").data, curves->variables.at("P").data);

    // Each differs from the original in one respect: counts, basis, periodicity, then points. The
    // swapped counts still add up to 9, so P fits and the order of the counts alone has to be
    // noticed.
    const CurvesPrimitivePtr others[] = {
        new CurvesPrimitive(ints({5, 4}), CubicBasisf::bSpline(), false, points(9)),
        new CurvesPrimitive(ints({4, 5}), CubicBasisf::catmullRom(), false, points(9)),
        new CurvesPrimitive(ints({4, 5}), CubicBasisf::bSpline(), true, points(9)),
        new CurvesPrimitive(ints({4, 5}), CubicBasisf::bSpline(), false, points(9, 1.0f)),
    };
    for (const CurvesPrimitivePtr& other : others)
    {
        EXPECT_FALSE(curves->isEqualTo(other.get()));
    }
    // An empty mesh will do, as the type alone must make the two unequal.
    const VornScene::MeshPrimitivePtr mesh =
        new VornScene::MeshPrimitive(ints({}), ints({}), "linear");
    EXPECT_FALSE(curves->isEqualTo(mesh.get()));
}

// Two sets of two B-spline curves, b's points 4 higher, with a width that can be blended and a
// name that cannot.
class CurvesInterpolationTest : public testing::Test
{
protected:
    // Runs before each test, so a test is free to replace b or its variables.
    void SetUp() override
    {
        a = make(CubicBasisf::bSpline(), false, 0.0f);
        b = make(CubicBasisf::bSpline(), false, 4.0f);
        b->variables["name"] =
            PrimitiveVariable(PrimitiveVariable::Constant, new Vorn::StringVectorData({"b"}));
        b->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({3.0f, 5.0f}));
    }

    // The curves have 4 + 6 = 10 vertices, matching the 10 points. Name and width start out with
    // a's values, and SetUp overwrites them for b.
    static CurvesPrimitivePtr make(const CubicBasisf& basis, bool periodic, float z)
    {
        CurvesPrimitivePtr curves =
            new CurvesPrimitive(ints({4, 6}), basis, periodic, points(10, z));
        curves->variables["name"] =
            PrimitiveVariable(PrimitiveVariable::Constant, new Vorn::StringVectorData({"a"}));
        curves->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({1.0f, 1.0f}));
        return curves;
    }

    // Weight 0 stands for a and 1 for b. A blend that cannot be made comes out as null, which the
    // tests of refused pairs rely on.
    CurvesPrimitivePtr blend(double x) const
    {
        return Vorn::runTimeCast<CurvesPrimitive>(
            Vorn::linearObjectInterpolation(a.get(), b.get(), x));
    }

    CurvesPrimitivePtr a;
    CurvesPrimitivePtr b;
};

TEST_F(CurvesInterpolationTest, BlendsWhatItCanAndCopiesTheRestFromA)
{
    const CurvesPrimitivePtr result = blend(0.25);
    // Fatal, as everything below reads the result.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->verticesPerCurve()->readable(), a->verticesPerCurve()->readable());
    EXPECT_EQ(result->basis(), a->basis());
    for (const Imath::V3f& point : result->variableData<Vorn::V3fVectorData>("P")->readable())
    {
        // A quarter of the way from 0 to 4. All the values blended here are exact in binary, so
        // they are compared without a tolerance.
        EXPECT_EQ(point.z, 1.0f);
    }
    // One width per curve: 1 + 0.25 * (3 - 1) = 1.5 and 1 + 0.25 * (5 - 1) = 2.
    EXPECT_EQ(result->variableData<Vorn::FloatVectorData>("width")->readable(),
              (std::vector<float>{1.5f, 2.0f}));
    // Strings have no value in between, so a's is kept whole and the blend still succeeds.
    EXPECT_TRUE(result->variables.at("name") == a->variables.at("name"));
}

TEST_F(CurvesInterpolationTest, NullWhenTheCurvesCannotBeBlended)
{
    // Basis, periodicity and counts each differ in turn. All three have 10 points like a, so the
    // size of P is never the reason for the null.
    const CurvesPrimitivePtr others[] = {
        make(CubicBasisf::catmullRom(), false, 4.0f),
        make(CubicBasisf::bSpline(), true, 4.0f),
        new CurvesPrimitive(ints({5, 5}), CubicBasisf::bSpline(), false, points(10, 4.0f)),
    };
    for (const CurvesPrimitivePtr& other : others)
    {
        b = other;
        EXPECT_EQ(blend(0.5), nullptr);
    }

    // Goes back to a b that matches a, so that the width changed next is the one obstacle left.
    b = make(CubicBasisf::bSpline(), false, 4.0f);
    // One width where a has two. Unlike the name, which cannot be blended and is copied from a, an
    // array of a blendable type with the wrong size makes the whole result null.
    b->variables["width"].data = new Vorn::FloatVectorData({1.0f});
    EXPECT_EQ(blend(0.5), nullptr);

    const VornScene::MeshPrimitivePtr mesh =
        new VornScene::MeshPrimitive(ints({}), ints({}), "linear");
    // Called on the primitive directly, since blend works on b, which cannot hold a mesh.
    EXPECT_EQ(a->linearInterpolate(mesh.get(), 0.5), nullptr);
}

} // namespace
