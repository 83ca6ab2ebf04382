#include "Vorn/CubicBasis.h"
#include "Vorn/Spline.h"

#include "CaseName.h"
#include "toolkit/StandardBases.h"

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

class VornSplineStandardBasis : public testing::TestWithParam<BasisCase>
{
};

TEST_P(VornSplineStandardBasis, StandardBasesAreExact)
{
    const BasisCase& c = GetParam();
    expectBasis(c, c.get());
    EXPECT_EQ(&c.get(), &c.get());
}

INSTANTIATE_TEST_SUITE_P(Cases, VornSplineStandardBasis, testing::ValuesIn(basisCases()),
                         TestUtils::CaseName());

TEST(VornSplineTest, BSplineThirdsAndSixthsAreTheNearestFloatAndDouble)
{
    EXPECT_EQ(CubicBasisf::bSpline().matrix[3][1], 2.0f / 3.0f);
    EXPECT_EQ(Vorn::CubicBasisd::bSpline().matrix[0][0], -1.0 / 6.0);
}

TEST(VornSplineTest, BasisEqualityIsExactAndIncludesTheStep)
{
    const CubicBasisf bezierMatrixStepOne(CubicBasisf::bezier().matrix, 1);
    EXPECT_NE(bezierMatrixStepOne, CubicBasisf::bezier());

    CubicBasisf nearlyBSpline = CubicBasisf::bSpline();
    nearlyBSpline.matrix[3][1] = std::nextafter(nearlyBSpline.matrix[3][1], 1.0f);
    EXPECT_NE(nearlyBSpline, CubicBasisf::bSpline());
    EXPECT_EQ(CubicBasisf(CubicBasisf::bSpline().matrix, 1), CubicBasisf::bSpline());
}

TEST(VornSplineTest, PointsAreOrderedByPositionAndMayRepeat)
{
    Splineff spline(CubicBasisf::linear());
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

} // namespace
