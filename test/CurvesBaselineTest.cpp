// The benchmarks' plain loop makes exactly the library's curve objects, so that the benchmarks
// compare equal work.

#include "CurvesBaseline.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "CurvesTestUtils.h"

#include "Vorn/CubicBasis.h"

#include <gtest/gtest.h>

namespace
{

// The basis is kept as a function pointer and called inside the test body, so building this table
// during static initialisation touches no basis object.
struct BaselineCase
{
    const char* name;
    const Vorn::CubicBasisf& (*basis)();
};

using TestUtils::operator<<;

class CurvesBaselineLoop : public testing::TestWithParam<BaselineCase>
{
};

const BaselineCase BaselineCases[] = {
    {"Linear", &Vorn::CubicBasisf::linear},
    {"BSpline", &Vorn::CubicBasisf::bSpline},
    {"CatmullRom", &Vorn::CubicBasisf::catmullRom},
};

} // namespace

TEST_P(CurvesBaselineLoop, MakesTheLibrarysCurveObject)
{
    const VornScene::CurvesPrimitivePtr curves = CurvesBaseline::makeCurves(50, GetParam().basis());
    // Capturing starts before both conversions, so a warning from either one fails the check
    // below.
    const TestUtils::CapturedMessages messages;
    const foundation::auto_release_ptr<renderer::CurveObject> ours(
        VornAppleseed::CurvesAlgo::convert(curves.get()));
    const foundation::auto_release_ptr<renderer::CurveObject> loop(
        CurvesBaseline::convert(*curves));

    EXPECT_TRUE(messages.lines().empty());
    // A linear curve of n vertices has n - 1 segments and a cubic one with step 1 has n - 3, so 7
    // and 5 both fit eight vertices, times 50 curves.
    EXPECT_EQ(ours->get_curve_count(),
              50u * (GetParam().basis() == Vorn::CubicBasisf::linear() ? 7 : 5));
    CurvesTestUtils::expectIdenticalCurveObjects(*ours, *loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesBaselineLoop, testing::ValuesIn(BaselineCases),
                         TestUtils::CaseName());
