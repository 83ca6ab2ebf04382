/*
 * Checks how a curve object takes in, converts, counts and bounds its curves. A window of four
 * control points is pushed after the basis is set, and what the object then holds is read as a
 * cubic Bezier curve. One test compares that curve with the basis functions in double, within a
 * tolerance; others demand exact copies where no conversion applies, or the exact matrix product
 * where one does. The remaining tests cover the factory, the counts, the local box, and the basis
 * names and matrices that the conversion tests depend on.
 */
#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CaseName.h"
#include "CurveChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

using foundation::auto_release_ptr;
using foundation::Color3f;
using foundation::CurveBasis;
using renderer::Curve1Type;
using renderer::Curve3Type;
using renderer::CurveObject;
using renderer::GVector3;

namespace
{

auto_release_ptr<CurveObject> make_curves(const CurveBasis basis)
{
    renderer::ParamArray params;
    params.insert("key", "value");
    auto_release_ptr<CurveObject> curves = renderer::CurveObjectFactory().create("curves", params);
    // The basis comes before any curve, as the conversion tests need: they push their windows into
    // an object that already knows its basis.
    curves->push_basis(basis);
    return curves;
}

// A window of four control points with attributes that change along it.
Curve3Type make_window(const float widths[4])
{
    // The control points follow no symmetry and no straight line, so reversed or swapped points
    // give a different curve. The widths are left to the caller, because some tests need invalid
    // results from them.
    const GVector3 points[4] = {GVector3(0.0f, 0.0f, 0.0f), GVector3(1.0f, 2.0f, 0.5f),
                                GVector3(3.0f, 2.5f, -1.0f), GVector3(4.0f, 0.0f, 2.0f)};
    const float opacities[4] = {1.0f, 0.75f, 0.5f, 0.0f};
    const Color3f colors[4] = {Color3f(1.0f, 0.0f, 0.0f), Color3f(0.5f, 0.5f, 0.0f),
                               Color3f(0.0f, 1.0f, 0.25f), Color3f(0.0f, 0.0f, 1.0f)};
    return Curve3Type(points, widths, opacities, colors);
}

// Positive, unevenly spaced widths for the tests that are not about invalid widths.
const float kRisingWidths[4] = {0.1f, 0.2f, 0.35f, 0.4f};

// The basis functions of a window, in double from their textbook polynomials, so that the check
// does not lean on the five-decimal matrices it checks.
struct BasisCase
{
    const char* name;
    CurveBasis basis;
    // Writes the weight of control point i at t to w[i]. The reference to an array keeps the
    // length of four in the type.
    void (*weights)(double t, double (&w)[4]);
};

// The window starts at control point 0 and ends at control point 3: the weights are 1, 0, 0, 0 at
// t = 0 and 0, 0, 0, 1 at t = 1.
void bezier_weights(const double t, double (&w)[4])
{
    const double s = 1.0 - t;
    w[0] = s * s * s;
    w[1] = 3.0 * s * s * t;
    w[2] = 3.0 * s * t * t;
    w[3] = t * t * t;
}

// At t = 0 the weights are 1/6, 4/6, 1/6 and 0, so the curve in general misses its control points,
// and the stored Bezier ends differ from the window's.
void bspline_weights(const double t, double (&w)[4])
{
    const double s = 1.0 - t;
    w[0] = s * s * s / 6.0;
    w[1] = (3.0 * t * t * t - 6.0 * t * t + 4.0) / 6.0;
    w[2] = (-3.0 * t * t * t + 3.0 * t * t + 3.0 * t + 1.0) / 6.0;
    w[3] = t * t * t / 6.0;
}

// The curve runs from control point 1 at t = 0 to control point 2 at t = 1. In between the outer
// weights are negative, -0.0625 each at t = 0.5, which is how valid widths can give a width below
// 0.
void catmullrom_weights(const double t, double (&w)[4])
{
    w[0] = 0.5 * (-t * t * t + 2.0 * t * t - t);
    w[1] = 0.5 * (3.0 * t * t * t - 5.0 * t * t + 2.0);
    w[2] = 0.5 * (-3.0 * t * t * t + 4.0 * t * t + t);
    w[3] = 0.5 * (t * t * t - t * t);
}

using TestUtils::operator<<;

class CurveBasisConversionTest : public testing::TestWithParam<BasisCase>
{
};

// Linear has no row, since its windows are stored unconverted; a later test checks that. The
// Bezier row needs no conversion either, so it also tests the reference itself.
const BasisCase kBasisCases[] = {
    {"Bezier", CurveBasis::Bezier, &bezier_weights},
    {"BSpline", CurveBasis::BSpline, &bspline_weights},
    {"CatmullRom", CurveBasis::CatmullRom, &catmullrom_weights},
};

INSTANTIATE_TEST_SUITE_P(Cases, CurveBasisConversionTest, testing::ValuesIn(kBasisCases),
                         TestUtils::CaseName());

} // namespace

TEST_P(CurveBasisConversionTest, StoredBezierWindowRunsAsTheWindowInItsOwnBasis)
{
    const BasisCase& c = GetParam();
    auto_release_ptr<CurveObject> curves = make_curves(c.basis);
    const Curve3Type window = make_window(kRisingWidths);
    // The push returns the index of the new window. These are assertions because reading window 0
    // below makes sense only if it was stored.
    ASSERT_EQ(curves->push_curve3(window), 0u);
    ASSERT_EQ(curves->get_curve3_count(), 1u);
    const Curve3Type& stored = curves->get_curve3(0);

    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        double w[4];
        c.weights(t, w);
        for (size_t channel = 0; channel < appleseed_test::CurveChannels; ++channel)
        {
            // The original window is weighted by its own basis functions, while the stored one is
            // evaluated as a Bezier curve at the same t. Agreement at five parameters settles a
            // cubic, which four values already determine.
            double expected = 0.0;
            for (size_t i = 0; i < 4; ++i)
                expected += w[i] * appleseed_test::control_channel(window, i, channel);
            // The five-decimal fractions of the basis matrices cost about 1e-5 of the values.
            EXPECT_NEAR(appleseed_test::evaluated_channel(stored, channel, t), expected, 1e-4)
                << "t " << t << " channel " << channel;
        }
    }
}

TEST(CurveObjectTest, BezierLinearAndUnsetBasesStoreWindowsAsTheyAre)
{
    const Curve3Type window = make_window(kRisingWidths);
    // CurveBasis() is the value zero, which a new object has before any basis is pushed.
    for (const CurveBasis basis : {CurveBasis::Bezier, CurveBasis::Linear, CurveBasis()})
    {
        auto_release_ptr<CurveObject> curves = make_curves(basis);
        curves->push_curve3(window);
        const Curve3Type& stored = curves->get_curve3(0);
        for (size_t i = 0; i < 4; ++i)
        {
            // Equality, not nearness: a trip through the five-decimal matrices would leave small
            // differences that a tolerance could hide.
            for (size_t channel = 0; channel < appleseed_test::CurveChannels; ++channel)
                EXPECT_EQ(appleseed_test::control_channel(stored, i, channel),
                          appleseed_test::control_channel(window, i, channel));
        }
    }
}

// The stored window is the plain product, as in appleseed, even where it leaves widths below 0 or
// not a number: keeping widths valid is the caller's business.
TEST(CurveObjectTest, ConvertedWidthsAreStoredAsTheProductGivesThem)
{
    struct Row
    {
        CurveBasis basis;
        float widths[4];
    };
    const Row rows[] = {
        // A Catmull-Rom width curve that dips below 0 between two zero widths.
        {CurveBasis::CatmullRom, {1.0f, 0.0f, 0.0f, 1.0f}},
        // The five-decimal B-spline matrix leaves a trace below 0 where the width drops to 0.
        {CurveBasis::BSpline, {1.0f, 0.0f, 0.0f, 0.0f}},
        // An infinite width gives inf - inf, not a number.
        {CurveBasis::BSpline, {std::numeric_limits<float>::infinity(), 1.0f, 1.0f, 1.0f}},
    };
    for (const Row& row : rows)
    {
        auto_release_ptr<CurveObject> curves = make_curves(row.basis);
        const Curve3Type window = make_window(row.widths);
        curves->push_curve3(window);
        const Curve3Type& stored = curves->get_curve3(0);

        // The plain conversion, to compare the other values with.
        Curve3Type converted = window;
        // The right-hand matrix acts first: it turns the window into the coefficients of 1, t, t^2
        // and t^3, and the inverse Bezier matrix turns those into Bezier control values. For
        // Catmull-Rom widths 1, 0, 0, 1 the coefficients are 0, -0.5, 0.5, 0 and the stored widths
        // about 0, -0.1667, -0.1667, 0. The choice knows two bases only, so a row with another
        // basis needs its own branch.
        converted.transform_basis(
            foundation::Matrix4f::from_array(foundation::BezierInverseBasisArray) *
            foundation::Matrix4f::from_array(row.basis == CurveBasis::BSpline
                                                 ? foundation::BSplineBasisArray
                                                 : foundation::CatmullRomBasisArray));
        // Counts the invalid widths, so that a row which no longer produces one fails instead of
        // passing without testing anything.
        size_t invalid = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            const float width = converted.get_width(i);
            if (std::isnan(width))
            {
                // NaN compares unequal to itself, so an equality check would fail even when both
                // sides agree.
                EXPECT_TRUE(std::isnan(stored.get_width(i))) << i;
            }
            else
            {
                EXPECT_EQ(stored.get_width(i), width) << i;
            }
            // The negated comparison counts NaN as well as negative widths; width < 0 would miss
            // NaN. Positive infinity is not counted.
            invalid += !(width >= 0.0f);
            EXPECT_EQ(stored.get_control_point(i), converted.get_control_point(i)) << i;
            EXPECT_EQ(stored.get_opacity(i), converted.get_opacity(i)) << i;
            EXPECT_EQ(stored.get_color(i), converted.get_color(i)) << i;
        }
        EXPECT_GT(invalid, 0u) << foundation::get_curve_basis_name(row.basis);
    }
}

TEST(CurveObjectTest, FactoryMakesANamedEmptyObjectWithoutSlots)
{
    EXPECT_STREQ(renderer::CurveObjectFactory().get_model(), "curve_object");
    renderer::ParamArray params;
    params.insert("key", "value");
    auto_release_ptr<CurveObject> curves = renderer::CurveObjectFactory().create("hair", params);
    ASSERT_TRUE(curves);
    EXPECT_STREQ(curves->get_model(), "curve_object");
    EXPECT_STREQ(curves->get_name(), "hair");
    // The class id is the one shared by objects in general, not an id of the curve object's own.
    EXPECT_EQ(curves->get_class_uid(), renderer::Object::get_class_uid());
    EXPECT_STREQ(curves->get_parameters().get("key"), "value");
    // Without a pushed basis the object reports the zero value, whose name is "unknown".
    EXPECT_EQ(curves->get_basis(), CurveBasis());
    EXPECT_STREQ(foundation::get_curve_basis_name(curves->get_basis()), "unknown");
    EXPECT_EQ(curves->get_curve_count(), 0u);
    // With no curves the box is invalid, rather than a point at the origin.
    EXPECT_FALSE(curves->compute_local_bbox().is_valid());
    EXPECT_EQ(curves->get_material_slot_count(), 0u);
    // Asking for a slot beyond the count, here zero, gives null.
    EXPECT_EQ(curves->get_material_slot(0), nullptr);
}

TEST(CurveObjectTest, CountsTheSegmentsOfItsBasis)
{
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Linear);
    // Neither the announced curve count nor the reserved room counts as a curve: the total stays 0
    // until a segment is pushed.
    curves->push_curve_count(7);
    curves->reserve_curves1(2);
    curves->reserve_curves3(1);
    EXPECT_EQ(curves->get_curve_count(), 0u);

    const GVector3 ends[2] = {GVector3(0.0f), GVector3(1.0f, 0.0f, 0.0f)};
    const Curve1Type segment(ends, 0.5f, 1.0f, Color3f(1.0f));
    // Linear and cubic segments are numbered apart, each from 0, so the first cubic gets index 0
    // after two linear ones.
    EXPECT_EQ(curves->push_curve1(segment), 0u);
    EXPECT_EQ(curves->push_curve1(Curve1Type(segment, foundation::Matrix4f::identity())), 1u);
    EXPECT_EQ(curves->push_curve3(make_window(kRisingWidths)), 0u);
    EXPECT_EQ(curves->get_curve1_count(), 2u);
    EXPECT_EQ(curves->get_curve3_count(), 1u);
    EXPECT_EQ(curves->get_curve1(1).get_control_point(1), ends[1]);

    EXPECT_EQ(curves->get_basis(), CurveBasis::Linear);
    // The basis decides which kind is counted: two linear segments under Linear, one cubic under
    // Catmull-Rom. The other kind stays stored but is left out of the total.
    EXPECT_EQ(curves->get_curve_count(), 2u);
    curves->push_basis(CurveBasis::CatmullRom);
    EXPECT_EQ(curves->get_curve_count(), 1u);
}

TEST(CurveObjectTest, LocalBoxIsTheUnionOfTheSegmentBoxes)
{
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Bezier);
    const GVector3 ends[2] = {GVector3(-5.0f, 0.0f, 0.0f), GVector3(-4.0f, 1.0f, 0.0f)};
    const Curve1Type segment(ends, 2.0f, 1.0f, Color3f(1.0f));
    curves->push_curve1(segment);
    const Curve3Type window = make_window(kRisingWidths);
    curves->push_curve3(window);

    // The expected box can be taken from the window as pushed because the Bezier basis stores it
    // unchanged; another basis could move its control points.
    renderer::GAABB3 expected = segment.compute_bbox();
    expected.insert(window.compute_bbox());
    EXPECT_EQ(curves->compute_local_bbox(), expected);
    // The control points' box, as appleseed's: the segment's width of 2 adds nothing.
    EXPECT_EQ(curves->compute_local_bbox().min, GVector3(-5.0f, 0.0f, -1.0f));
    // The minimum x comes from the linear segment and the minimum z from the window's third point,
    // while the maximum is the window's alone, so both kinds of curve must be included.
    EXPECT_EQ(curves->compute_local_bbox().max, GVector3(4.0f, 2.5f, 2.0f));
}

TEST(CurveBasisTest, NamesAndArrays)
{
    EXPECT_STREQ(foundation::get_curve_basis_name(CurveBasis::Linear), "linear");
    EXPECT_STREQ(foundation::get_curve_basis_name(CurveBasis::Bezier), "bezier");
    EXPECT_STREQ(foundation::get_curve_basis_name(CurveBasis::BSpline), "b-spline");
    EXPECT_STREQ(foundation::get_curve_basis_name(CurveBasis::CatmullRom), "catmull-rom");
    // Five lies just past the last basis, so a value outside the enumeration still gets a name.
    EXPECT_STREQ(foundation::get_curve_basis_name(CurveBasis(5)), "unknown");
    EXPECT_EQ(int(CurveBasis::Linear), 1);
    EXPECT_EQ(int(CurveBasis::CatmullRom), 4);

    // The fractions are cut at five decimals, as appleseed writes them.
    const float bezier_inverse[16] = {1, 0,        0,        0, 1, 0.33333f, 0, 0,
                                      1, 0.66666f, 0.33333f, 0, 1, 1,        1, 1};
    // Each row belongs to a power of t, from t^0 up, and each column to a control point. The first
    // row sums to 0.99998 instead of 1, which is the kind of error that the conversion test's
    // tolerance of 1e-4 absorbs.
    const float bspline[16] = {0.16666f, 0.66666f, 0.16666f, 0, -0.5f,     0,    0.5f,  0,
                               0.5f,     -1,       0.5f,     0, -0.16666f, 0.5f, -0.5f, 0.16666f};
    // Every entry is a multiple of one half, so nothing is cut here. The first row picks control
    // point 1, where the curve starts.
    const float catmullrom[16] = {0, 1,     0, 0,     -0.5f, 0,    0.5f,  0,
                                  1, -2.5f, 2, -0.5f, -0.5f, 1.5f, -1.5f, 0.5f};
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(foundation::BezierInverseBasisArray[i], bezier_inverse[i]) << i;
        EXPECT_EQ(foundation::BSplineBasisArray[i], bspline[i]) << i;
        EXPECT_EQ(foundation::CatmullRomBasisArray[i], catmullrom[i]) << i;
    }
}
