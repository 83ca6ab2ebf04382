/*
 * Checks the Bezier curves of degree 1 to 3 against results computed apart from them. The fixture
 * builds one fixed curve per degree and evaluates its control values by the Bernstein formula in
 * double, sharing only the accessors with the class under test. Evaluation, tangents and splitting
 * are compared with that reference within 1e-5, while ends, meeting points and matrix products are
 * compared for equality. The typed tests run once for each degree; the last test needs the cubic,
 * whose four control points match the four rows of the matrix it applies.
 */
#include "foundation/math/beziercurve.h"

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

#include "CurveChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

using foundation::Color3f;
using foundation::Matrix4f;
using foundation::Vector3f;

namespace
{

// A curve of each degree with distinct values per control point, and its channels' evaluation by
// the Bernstein polynomials in double: an independent reference for de Casteljau's construction.
template <typename Curve>
class BezierCurveTest : public testing::Test
{
protected:
    // A curve of degree n has n + 1 control points, so the arrays below hold 2, 3 or 4 entries.
    static constexpr size_t Points = Curve::Degree + 1;

    static Curve make()
    {
        Vector3f points[Points];
        float widths[Points];
        float opacities[Points];
        Color3f colors[Points];
        for (size_t i = 0; i < Points; ++i)
        {
            // For i = 1 this gives the point (1.5, 0, 1.25), width 0.75, opacity 0.8 and colour
            // (0.1, 0.2, 0.7), the literals that the constructor test expects. Changing a formula
            // here means changing them there.
            const float f = float(i);
            // Control values linear in i give a channel linear in t, as x and z are. The square in
            // y makes the curve really bend from degree 2 up.
            points[i] = Vector3f(f + 0.5f, f * f - 1.0f, 2.0f - 0.75f * f);
            // The widths rise with i (0.5, 0.75, 1.5, 2.75), so the last one is the largest; the
            // box test relies on that.
            widths[i] = 0.5f + 0.25f * f * f;
            opacities[i] = 1.0f - 0.2f * f;
            // Green is the same at every control point, so it must come out as 0.2 at every t,
            // which holds only if the weights sum to 1.
            colors[i] = Color3f(0.1f * f, 0.2f, 1.0f - 0.3f * f);
        }
        return Curve(points, widths, opacities, colors);
    }

    static double bernstein(const size_t i, const double t)
    {
        const size_t n = Curve::Degree;
        // Builds n over i one factor at a time. Multiplying before dividing keeps each partial
        // result a whole number: for n = 3, i = 2 it goes 1, 3, then 3 * 2 / 2 = 3.
        double binomial = 1.0;
        for (size_t k = 0; k < i; ++k)
            binomial = binomial * double(n - k) / double(k + 1);
        // std::pow(0, 0) is 1, so at t = 0 the first weight is 1 and at t = 1 the last one is,
        // with no special case for the ends.
        return binomial * std::pow(t, double(i)) * std::pow(1.0 - t, double(n - i));
    }

    static double reference(const Curve& curve, const size_t channel, const double t)
    {
        double sum = 0.0;
        for (size_t i = 0; i < Points; ++i)
            sum += appleseed_test::control_channel(curve, i, channel) * bernstein(i, t);
        return sum;
    }

    // The derivative of the Bernstein form: n times the form of degree n - 1 over the
    // differences, written out here with the binomials of degree n - 1.
    static double reference_tangent(const Curve& curve, const size_t axis, const double t)
    {
        const size_t n = Curve::Degree;
        // One term for each pair of neighbouring control points. Degree 1 has a single term, the
        // difference of its two ends, so its tangent is constant.
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            // The binomial is n - 1 over i, so a cubic weighs its three differences by 1, 2 and 1.
            // As k < i <= n - 1, the unsigned subtraction cannot wrap.
            double binomial = 1.0;
            for (size_t k = 0; k < i; ++k)
                binomial = binomial * double(n - 1 - k) / double(k + 1);
            sum += (appleseed_test::control_channel(curve, i + 1, axis) -
                    appleseed_test::control_channel(curve, i, axis)) *
                   binomial * std::pow(t, double(i)) * std::pow(1.0 - t, double(n - 1 - i));
        }
        // The factor n makes this the true derivative, so the curve's tangent is expected at its
        // full length, not normalised.
        return double(n) * sum;
    }
};

typedef testing::Types<foundation::BezierCurve1f, foundation::BezierCurve2f,
                       foundation::BezierCurve3f>
    CurveTypes;

// Gives the typed tests names such as Degree2 in place of the bare index that googletest would
// use.
class CurveTypeNames
{
public:
    template <typename T>
    static std::string GetName(int)
    {
        return "Degree" + std::to_string(T::Degree);
    }
};

TYPED_TEST_SUITE(BezierCurveTest, CurveTypes, CurveTypeNames);

// Both ends, the middle and points off centre, so that weights taken in reverse order would show.
// The values are floats, and the reference widens the same float to double, so both sides see one
// parameter even for 0.1, which neither type holds exactly.
const float kParameters[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 1.0f};

} // namespace

TYPED_TEST(BezierCurveTest, ConstructorsKeepAttributesPerPointOrShared)
{
    const TypeParam curve = TestFixture::make();
    // Index 1 exists in every degree; for degree 1 it is also the last point.
    EXPECT_EQ(curve.get_control_point_count(), TestFixture::Points);
    EXPECT_EQ(curve.get_control_point(1), Vector3f(1.5f, 0.0f, 1.25f));
    EXPECT_EQ(curve.get_width(1), 0.75f);
    EXPECT_EQ(curve.get_opacity(1), 0.8f);
    EXPECT_EQ(curve.get_color(1), Color3f(0.1f, 0.2f, 0.7f));

    Vector3f points[TestFixture::Points];
    for (size_t i = 0; i < TestFixture::Points; ++i)
        points[i] = curve.get_control_point(i);
    // This constructor takes one width, opacity and colour, which must then be found at every
    // control point.
    const TypeParam shared(points, 2.0f, 0.5f, Color3f(0.25f, 0.5f, 1.0f));
    for (size_t i = 0; i < TestFixture::Points; ++i)
    {
        EXPECT_EQ(shared.get_control_point(i), points[i]);
        EXPECT_EQ(shared.get_width(i), 2.0f);
        EXPECT_EQ(shared.get_opacity(i), 0.5f);
        EXPECT_EQ(shared.get_color(i), Color3f(0.25f, 0.5f, 1.0f));
    }
}

TYPED_TEST(BezierCurveTest, EvaluatesEveryAttributeAsABernsteinPolynomial)
{
    const TypeParam curve = TestFixture::make();
    for (const float t : kParameters)
    {
        for (size_t channel = 0; channel < appleseed_test::CurveChannels; ++channel)
        {
            EXPECT_NEAR(appleseed_test::evaluated_channel(curve, channel, t),
                        TestFixture::reference(curve, channel, t), 1e-5)
                << "t " << t << " channel " << channel;
        }
        for (size_t axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(curve.evaluate_tangent(t)[axis],
                        TestFixture::reference_tangent(curve, axis, t), 1e-5)
                << "t " << t << " axis " << axis;
        }
    }
    // The ends are the end control points, exactly.
    EXPECT_EQ(curve.evaluate_point(0.0f), curve.get_control_point(0));
    EXPECT_EQ(curve.evaluate_point(1.0f), curve.get_control_point(TypeParam::Degree));
    EXPECT_EQ(curve.evaluate_width(1.0f), curve.get_width(TypeParam::Degree));
    EXPECT_EQ(curve.evaluate_color(0.0f), curve.get_color(0));
}

TYPED_TEST(BezierCurveTest, SplitHalvesRunOverEachHalfOfTheCurve)
{
    const TypeParam curve = TestFixture::make();
    TypeParam first;
    TypeParam second;
    curve.split(first, second);
    for (const float u : kParameters)
    {
        for (size_t channel = 0; channel < appleseed_test::CurveChannels; ++channel)
        {
            // Parameter u of the first half is u / 2 on the whole curve, and of the second half
            // 0.5 + u / 2: u = 0.5 stands for 0.25 and 0.75. Each half is thus checked over its
            // full range, not just at its ends.
            EXPECT_NEAR(appleseed_test::evaluated_channel(first, channel, u),
                        TestFixture::reference(curve, channel, 0.5 * u), 1e-5)
                << "first half, u " << u << " channel " << channel;
            EXPECT_NEAR(appleseed_test::evaluated_channel(second, channel, u),
                        TestFixture::reference(curve, channel, 0.5 + 0.5 * u), 1e-5)
                << "second half, u " << u << " channel " << channel;
        }
    }
    // The halves meet exactly and keep the curve's ends.
    const size_t last = TypeParam::Degree;
    EXPECT_EQ(first.get_control_point(last), second.get_control_point(0));
    EXPECT_EQ(first.get_width(last), second.get_width(0));
    EXPECT_EQ(first.get_control_point(0), curve.get_control_point(0));
    EXPECT_EQ(second.get_control_point(last), curve.get_control_point(last));

    // Splitting into the curve itself reads every value before writing it.
    TypeParam in_place = curve;
    TypeParam other;
    in_place.split(in_place, other);
    // The middle of the curve depends on every control point, so an input overwritten too early
    // would change this value.
    EXPECT_EQ(in_place.get_control_point(last), first.get_control_point(last));
    EXPECT_EQ(other.get_control_point(0), second.get_control_point(0));
}

TYPED_TEST(BezierCurveTest, TransformMovesPointsOnly)
{
    const TypeParam curve = TestFixture::make();
    // Scale x by 2, then translate by (1, 2, 3); the last row divides by w = 2.
    const float values[16] = {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 2};
    const TypeParam moved(curve, Matrix4f::from_array(values));
    for (size_t i = 0; i < TestFixture::Points; ++i)
    {
        const Vector3f& p = curve.get_control_point(i);
        // For i = 1, the point (1.5, 0, 1.25) becomes ((3 + 1) / 2, (0 + 2) / 2, (1.25 + 3) / 2) =
        // (2, 1, 2.125).
        EXPECT_EQ(moved.get_control_point(i),
                  Vector3f((2.0f * p.x + 1.0f) / 2.0f, (p.y + 2.0f) / 2.0f, (p.z + 3.0f) / 2.0f));
        // Widths are not scaled along with the points, even though this matrix changes lengths.
        EXPECT_EQ(moved.get_width(i), curve.get_width(i));
        EXPECT_EQ(moved.get_opacity(i), curve.get_opacity(i));
        EXPECT_EQ(moved.get_color(i), curve.get_color(i));
    }
    const TypeParam same(curve, Matrix4f::identity());
    EXPECT_EQ(same.get_control_point(1), curve.get_control_point(1));
}

// appleseed boxes a curve by its control points alone, whatever its widths.
TYPED_TEST(BezierCurveTest, BoxIsTheBoxOfTheControlPoints)
{
    const TypeParam curve = TestFixture::make();
    EXPECT_EQ(curve.compute_max_width(), curve.get_width(TypeParam::Degree));
    const foundation::AABB3f bbox = curve.compute_bbox();
    // Starting from the first control point, rather than from zero, keeps the expected box free of
    // values that no control point has.
    Vector3f min = curve.get_control_point(0);
    Vector3f max = min;
    for (size_t i = 1; i < TestFixture::Points; ++i)
    {
        const Vector3f& p = curve.get_control_point(i);
        for (size_t axis = 0; axis < 3; ++axis)
        {
            min[axis] = std::min(min[axis], p[axis]);
            max[axis] = std::max(max[axis], p[axis]);
        }
    }
    EXPECT_EQ(bbox.min, min);
    EXPECT_EQ(bbox.max, max);
    // The curve lies in the hull of its control points, so inside.
    for (const float t : kParameters)
    {
        const Vector3f p = curve.evaluate_point(t);
        for (size_t axis = 0; axis < 3; ++axis)
        {
            // There is no tolerance here: x has its extremes at the curve's ends, so evaluation at
            // t = 0 and t = 1 must not overshoot by even one rounding step.
            EXPECT_LE(bbox.min[axis], p[axis]);
            EXPECT_GE(bbox.max[axis], p[axis]);
        }
    }
}

TEST(BezierCurve3Test, TransformBasisMixesEveryAttributeByRows)
{
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 1, 0),
                                Vector3f(3, 1, 1)};
    const float widths[4] = {1, 2, 3, 4};
    const float opacities[4] = {0.25f, 0.5f, 0.75f, 1};
    const Color3f colors[4] = {Color3f(1, 0, 0), Color3f(0, 1, 0), Color3f(0, 0, 1),
                               Color3f(1, 1, 1)};
    foundation::BezierCurve3f curve(points, widths, opacities, colors);
    // Row 0 takes row 3, row 1 the sum of rows 0 and 1, row 2 twice row 2, row 3 row 0.
    const float values[16] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0};
    // Each new control value is the sum of the old ones weighted by one row, applied alike to
    // points, widths, opacities and colours. The inputs are small binary fractions, so the
    // products are exact and can be compared for equality.
    curve.transform_basis(Matrix4f::from_array(values));

    EXPECT_EQ(curve.get_control_point(0), points[3]);
    EXPECT_EQ(curve.get_control_point(1), Vector3f(1, 0, 0));
    EXPECT_EQ(curve.get_control_point(2), Vector3f(4, 2, 0));
    // Rows 0 and 3 swap places, so a product that wrote row 0 before reading it for row 3 would
    // fail here.
    EXPECT_EQ(curve.get_control_point(3), points[0]);
    const float expected_widths[4] = {4, 3, 6, 1};
    // Twice 0.75 is stored as 1.5: a change of basis does not clamp opacities to 1.
    const float expected_opacities[4] = {1, 0.75f, 1.5f, 0.25f};
    const Color3f expected_colors[4] = {Color3f(1, 1, 1), Color3f(1, 1, 0), Color3f(0, 0, 2),
                                        Color3f(1, 0, 0)};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.get_width(i), expected_widths[i]) << i;
        EXPECT_EQ(curve.get_opacity(i), expected_opacities[i]) << i;
        EXPECT_EQ(curve.get_color(i), expected_colors[i]) << i;
    }
}
