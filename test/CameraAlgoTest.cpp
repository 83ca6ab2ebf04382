/*
 * Drives the conversion of a toolkit camera to an appleseed camera through two tables of cases.
 * Each convert case takes a fresh exampleCamera(), applies one change and compares the model, the
 * name and the complete parameter set with the row's expectation, so a missing key fails as surely
 * as an unexpected one. The expected sets build on one another, from the shutter times to the
 * pinhole set to the thin lens set. The second table holds projections that must be refused with a
 * fixed message.
 */
#include "VornAppleseed/CameraAlgo.h"

#include "RefusalCases.h"
#include "TestUtils.h"

#include "Vorn/Exception.h"
#include "VornScene/Camera.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/camera.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{

using Params = std::map<std::string, std::string>;

// The perspective example the cases vary: its frustum is 2 by 1 on the plane at distance 1, which
// a 35 focal length and a 0.1 world scale turn into a 7 by 3.5 film.
VornScene::CameraPtr exampleCamera()
{
    VornScene::CameraPtr camera = new VornScene::Camera();
    camera->setShutter(Imath::V2f(-0.25f, 0.25f));
    camera->setAperture(Imath::V2f(70.0f, 35.0f));
    camera->setApertureOffset(Imath::V2f(1.0f, 0.0f));
    camera->setFocalLength(35.0f);
    camera->setFocalLengthWorldScale(0.1f);
    // An f-stop of zero selects the pinhole model; the thin lens cases change only this value. The
    // focus distance set next therefore shows up in their expectations alone.
    camera->setFStop(0.0f);
    camera->setFocusDistance(10.0f);
    return camera;
}

// Copies the string entries into a standard map, so that one comparison covers every key and value
// and a failure can print both sides.
Params allParams(const renderer::ParamArray& params)
{
    Params result;
    for (const auto& item : params.strings())
        result[item.key()] = item.value();
    return result;
}

// Begin and end times are equal because the shutter opens and closes at once. The constants below
// are built from this one at start-up in the order they are written, so it must stay above
// kPinhole.
const Params kShutter = {{"shutter_open_begin_time", "-0.25"},
                         {"shutter_open_end_time", "-0.25"},
                         {"shutter_close_begin_time", "0.25"},
                         {"shutter_close_end_time", "0.25"}};

// insert() keeps a key that is already present, so a shutter time given in params would be ignored
// in favour of the one in kShutter.
Params withShutter(const Params& params)
{
    Params result = kShutter;
    result.insert(params.begin(), params.end());
    return result;
}

const Params kPinhole = withShutter(
    {{"focal_length", "3.5"}, {"film_dimensions", "7 3.5"}, {"shift_x", "0.1"}, {"shift_y", "0"}});

// fStop is the exact text expected in the parameters, such as "2.8" or "nan", not a number to be
// formatted.
Params thinLens(const char* fStop)
{
    Params result = kPinhole;
    result["f_stop"] = fStop;
    result["autofocus_enabled"] = "false";
    result["focal_distance"] = "10";
    return result;
}

struct ConvertCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(VornScene::Camera&)> change;
    const char* model;
    Params params;
};

std::vector<ConvertCase> convertCases()
{
    // The lambdas capture this by value because they run long after this function has returned.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"Pinhole", [](VornScene::Camera&) {}, "pinhole_camera", kPinhole},
        {"NegativeZeroFStopIsPinhole", [](VornScene::Camera& c) { c.setFStop(-0.0f); },
         "pinhole_camera", kPinhole},
        // The focus distance is in world units already: it is not scaled.
        {"ThinLens", [](VornScene::Camera& c) { c.setFStop(2.8f); }, "thinlens_camera",
         thinLens("2.8")},
        {"NaNFStopIsThinLens", [nan](VornScene::Camera& c) { c.setFStop(nan); }, "thinlens_camera",
         thinLens("nan")},
        {"NegativeFStopIsThinLensUnchanged", [](VornScene::Camera& c) { c.setFStop(-4.0f); },
         "thinlens_camera", thinLens("-4")},
        // A negative aperture height empties the frustum box: both film sizes become zero.
        {"EmptyFrustum", [](VornScene::Camera& c) { c.setAperture(Imath::V2f(70.0f, -35.0f)); },
         "pinhole_camera",
         withShutter({{"focal_length", "3.5"},
                      {"film_dimensions", "0 0"},
                      {"shift_x", "0.1"},
                      {"shift_y", "0"}})},
        // The lens values are nonsense for a perspective camera; an orthographic one ignores them
        // and keeps its film and shift in world units, unscaled.
        {"Orthographic",
         [nan](VornScene::Camera& c)
         {
             // With a NaN world scale, any scaled value would come out as "nan", so the plain "4
             // 2" and "0.5" prove that the scale is left out.
             c.setProjection("orthographic");
             c.setAperture(Imath::V2f(4.0f, 2.0f));
             c.setApertureOffset(Imath::V2f(0.5f, 0.0f));
             c.setFocalLength(0.0f);
             c.setFocalLengthWorldScale(nan);
             c.setFStop(2.8f);
         },
         "orthographic_camera",
         withShutter({{"film_dimensions", "4 2"}, {"shift_x", "0.5"}, {"shift_y", "0"}})},
    };
}

using TestUtils::operator<<;

class CameraAlgoConvert : public testing::TestWithParam<ConvertCase>
{
};

TEST_P(CameraAlgoConvert, WritesTheModelAndOnlyItsKeys)
{
    const ConvertCase& c = GetParam();
    VornScene::CameraPtr camera = exampleCamera();
    c.change(*camera);
    const foundation::auto_release_ptr<renderer::Camera> result(
        VornAppleseed::CameraAlgo::convert(camera.get()));
    // Stops the test on a null result, which the lines below would dereference.
    ASSERT_TRUE(result);
    EXPECT_STREQ(result->get_model(), c.model);
    EXPECT_STREQ(result->get_name(), "camera");
    EXPECT_TRUE(result->transform_sequence().empty());
    EXPECT_EQ(allParams(result->get_parameters()), c.params);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraAlgoConvert, testing::ValuesIn(convertCases()),
                         TestUtils::CaseName());

class CameraAlgoUnknownProjection : public testing::TestWithParam<RefusalCases::ProjectionRefusal>
{
};

TEST_P(CameraAlgoUnknownProjection, IsRefused)
{
    VornScene::CameraPtr camera = exampleCamera();
    camera->setProjection(GetParam().projection);
    // The result is held in a releasing pointer so that a conversion that wrongly succeeds fails
    // the comparison without leaking its camera.
    EXPECT_EQ(TestUtils::exceptionText(
                  [&]
                  {
                      const foundation::auto_release_ptr<renderer::Camera> result(
                          VornAppleseed::CameraAlgo::convert(camera.get()));
                  }),
              RefusalCases::UnknownProjection);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraAlgoUnknownProjection,
                         testing::ValuesIn(RefusalCases::ProjectionRefusals),
                         TestUtils::CaseName());

} // namespace
