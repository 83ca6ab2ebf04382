/*
 * Checks the standard cubic bases and the spline that holds one. Two parameterised suites run once
 * per basis: one compares each basis with its row of a shared table, the other compares computed
 * weights and segment values with polynomials written out here in double. The plain tests pin
 * exact rounding, exact equality and the ordering of spline points.
 */
#include "Vorn/CubicBasis.h"
#include "Vorn/Spline.h"

#include "CaseName.h"
#include "toolkit/StandardBases.h"

#include <Imath/ImathVec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using StandardBases::BasisCase;
using StandardBases::basisCases;
using StandardBases::expectBasis;
using Vorn::CubicBasisf;
using Vorn::Splineff;
using TestUtils::operator<<;

class VornSplineStandardBasis : public testing::TestWithParam<BasisCase>
{
};

TEST_P(VornSplineStandardBasis, StandardBasesAreExact)
{
    const BasisCase& c = GetParam();
    expectBasis(c, c.get());
    // Two calls must give the same address, since a standard basis is one shared instance.
    EXPECT_EQ(&c.get(), &c.get());
}

INSTANTIATE_TEST_SUITE_P(Cases, VornSplineStandardBasis, testing::ValuesIn(basisCases()),
                         TestUtils::CaseName());

TEST(VornSplineTest, BSplineThirdsAndSixthsAreTheNearestFloatAndDouble)
{
    // Entry [3][1] is the constant term of weight 1, so at t = 0 the second control value weighs
    // 2/3. The comparison has no tolerance: an entry one representable value off fails.
    EXPECT_EQ(CubicBasisf::bSpline().matrix[3][1], 2.0f / 3.0f);
    EXPECT_EQ(Vorn::CubicBasisd::bSpline().matrix[0][0], -1.0 / 6.0);
}

TEST(VornSplineTest, BasisEqualityIsExactAndIncludesTheStep)
{
    // Bezier's own step is 3, so with the same matrix and step 1 only the step can make the two
    // differ.
    const CubicBasisf bezierMatrixStepOne(CubicBasisf::bezier().matrix, 1);
    EXPECT_NE(bezierMatrixStepOne, CubicBasisf::bezier());

    CubicBasisf nearlyBSpline = CubicBasisf::bSpline();
    // Moves one entry to the next float above 2/3, the smallest possible change, which must
    // already break equality.
    nearlyBSpline.matrix[3][1] = std::nextafter(nearlyBSpline.matrix[3][1], 1.0f);
    EXPECT_NE(nearlyBSpline, CubicBasisf::bSpline());
    EXPECT_EQ(CubicBasisf(CubicBasisf::bSpline().matrix, 1), CubicBasisf::bSpline());
}

TEST(VornSplineTest, PointsAreOrderedByPositionAndMayRepeat)
{
    Splineff spline(CubicBasisf::linear());
    // Inserted out of order and with position 1 twice: iteration must give 0, 1, 1, so points are
    // sorted by position and a repeated position does not replace the earlier point.
    spline.points.insert({1.0f, 10.0f});
    spline.points.insert({0.0f, 0.0f});
    spline.points.insert({1.0f, 11.0f});
    std::vector<float> positions;
    for (const auto& point : spline.points)
    {
        positions.push_back(point.first);
    }
    EXPECT_EQ(positions, (std::vector<float>{0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Splineff().basis, CubicBasisf::catmullRom());
    EXPECT_NE(spline, Splineff(CubicBasisf::linear()));
}

// The weights of each standard basis, from its textbook polynomials in double, so that the check
// does not lean on the matrices it evaluates.
struct WeightCase
{
    const char* name;
    // Held as a function, so building the table only takes addresses and the basis is requested
    // when a test calls it.
    const CubicBasisf& (*basis)();
    void (*weights)(double t, double (&w)[4]);
};

class VornCubicBasisWeights : public testing::TestWithParam<WeightCase>
{
};

const WeightCase WeightCases[] = {
    {"Bezier", &CubicBasisf::bezier,
     [](double t, double (&w)[4])
     {
         const double s = 1 - t;
         w[0] = s * s * s;
         w[1] = 3 * s * s * t;
         w[2] = 3 * s * t * t;
         w[3] = t * t * t;
     }},
    {"BSpline", &CubicBasisf::bSpline,
     [](double t, double (&w)[4])
     {
         const double s = 1 - t;
         // At t = 0 the weights are 1/6, 4/6, 1/6 and 0, so the curve does not pass through its
         // control values.
         w[0] = s * s * s / 6;
         w[1] = (3 * t * t * t - 6 * t * t + 4) / 6;
         w[2] = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
         w[3] = t * t * t / 6;
     }},
    {"Linear", &CubicBasisf::linear,
     [](double t, double (&w)[4])
     {
         w[0] = 1 - t;
         w[1] = t;
         w[2] = w[3] = 0;
     }},
    {"CatmullRom", &CubicBasisf::catmullRom,
     [](double t, double (&w)[4])
     {
         // At t = 0 the weights are 0, 1, 0, 0 and at t = 1 they are 0, 0, 1, 0: the segment runs
         // from the second control value to the third.
         w[0] = 0.5 * (-t * t * t + 2 * t * t - t);
         w[1] = 0.5 * (3 * t * t * t - 5 * t * t + 2);
         w[2] = 0.5 * (-3 * t * t * t + 4 * t * t + t);
         w[3] = 0.5 * (t * t * t - t * t);
     }},
};

TEST_P(VornCubicBasisWeights, WeightsAndValuesAreThoseOfTheTextbookPolynomials)
{
    const WeightCase& c = GetParam();
    const Imath::V3f p[4] = {{0, 1, 2}, {3, -1, 0.5f}, {-2, 4, 1}, {5, 0, -3}};
    for (const float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        float weights[4];
        c.basis().coefficients(t, weights);
        double expected[4];
        c.weights(t, expected);
        Imath::V3f value(0);
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(weights[j], expected[j], 1e-6) << "t " << t << " weight " << j;
            value += p[j] * float(expected[j]);
        }
        const Imath::V3f evaluated = c.basis()(t, p[0], p[1], p[2], p[3]);
        EXPECT_LT((evaluated - value).length(), 1e-5f) << "t " << t;
        // With four control values of 1 the result is the sum of the weights, which must be 1 at
        // each t.
        EXPECT_NEAR(c.basis()(t, 1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1e-6f) << "t " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VornCubicBasisWeights, testing::ValuesIn(WeightCases),
                         TestUtils::CaseName());

} // namespace
