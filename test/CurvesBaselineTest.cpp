// The benchmarks' plain loop makes exactly the library's curve objects, so that the benchmarks
// compare equal work; and both make the segments that textbook bases give.

#include "CurvesBaseline.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "CurvesTestUtils.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"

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
    const TestUtils::CapturedMessages messages;
    const foundation::auto_release_ptr<renderer::CurveObject> ours(
        VornAppleseed::CurvesAlgo::convert(curves.get()));
    const foundation::auto_release_ptr<renderer::CurveObject> loop(
        CurvesBaseline::convert(*curves));

    EXPECT_TRUE(messages.lines().empty());
    EXPECT_EQ(ours->get_curve_count(),
              50u * (GetParam().basis() == Vorn::CubicBasisf::linear() ? 7 : 5));
    // Both are the segments worked out by hand from the curves' own arrays, no opacity given.
    const std::vector<float> opacities(curves->variableSize(VornScene::PrimitiveVariable::Vertex),
                                       1.0f);
    const CurvesTestUtils::VertexValues values = {
        curves->variableData<Vorn::V3fVectorData>("P")->readable(),
        curves->variableData<Vorn::FloatVectorData>("width")->readable(), opacities,
        curves->variableData<Vorn::Color3fVectorData>("Cs")->readable()};
    CurvesTestUtils::expectTextbookSegments(*ours, GetParam().basis(), false,
                                            curves->verticesPerCurve()->readable(), values);
    CurvesTestUtils::expectTextbookSegments(*loop, GetParam().basis(), false,
                                            curves->verticesPerCurve()->readable(), values);
    CurvesTestUtils::expectIdenticalCurveObjects(*ours, *loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesBaselineLoop, testing::ValuesIn(BaselineCases),
                         TestUtils::CaseName());
