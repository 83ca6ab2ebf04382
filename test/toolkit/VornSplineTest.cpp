#include "Vorn/CubicBasis.h"
#include "Vorn/Spline.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Vorn::CubicBasisf;
using Vorn::Splineff;

using TestUtils::operator<<;

struct BasisCase
{
    const char* name;
    const CubicBasisf& (*get)();
    unsigned step;
    float matrix[16];
};

const std::vector<BasisCase>& basisCases()
{
    static const std::vector<BasisCase> cases = {
        {"Bezier", &CubicBasisf::bezier, 3, {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}},
        {"BSpline",
         &CubicBasisf::bSpline,
         1,
         {-0.16666667f, 0.5f, -0.5f, 0.16666667f, 0.5f, -1, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0.16666667f,
          0.66666669f, 0.16666667f, 0}},
        {"Linear", &CubicBasisf::linear, 1, {0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0}},
        {"CatmullRom",
         &CubicBasisf::catmullRom,
         1,
         {-0.5f, 1.5f, -1.5f, 0.5f, 1, -2.5f, 2, -0.5f, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0}},
    };
    return cases;
}

void expectBasis(const BasisCase& c, const CubicBasisf& basis)
{
    EXPECT_EQ(basis.step, c.step);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(basis.matrix[row][column], c.matrix[row * 4 + column])
                << "row " << row << " column " << column;
        }
    }
}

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

TEST(VornSplineTest, StandardBasesBuiltConcurrentlyAreOneFullyBuiltInstance)
{
    // Nothing else in this process has asked for the bases yet: the threads race to build them.
    constexpr int kThreads = 8;
    const std::vector<BasisCase>& cases = basisCases();
    std::atomic<int> waiting(kThreads);
    std::vector<std::vector<const CubicBasisf*>> seen(kThreads);
    std::vector<std::vector<CubicBasisf>> values(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                --waiting;
                while (waiting.load() > 0)
                {
                }
                for (size_t i = 0; i < cases.size(); ++i)
                {
                    // Each thread starts with another basis so that all are raced for.
                    const CubicBasisf& basis = cases[(i + t) % cases.size()].get();
                    seen[t].push_back(&basis);
                    values[t].push_back(basis);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t)
    {
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const BasisCase& c = cases[(i + t) % cases.size()];
            SCOPED_TRACE(std::string(c.name) + " on thread " + std::to_string(t));
            EXPECT_EQ(seen[t][i], &c.get());
            expectBasis(c, values[t][i]);
        }
    }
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
