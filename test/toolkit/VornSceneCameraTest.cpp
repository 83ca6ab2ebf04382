/*
 * Checks a camera's default values, the window that frustum() derives from its settings, and the
 * independence of copies. The frustum rows each become one test, which sets four values on a new
 * camera and compares both corners of the box. The comparisons are exact, so the rows use numbers
 * whose quotients a float holds exactly.
 */
#include "VornScene/Camera.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using VornScene::Camera;
using VornScene::CameraPtr;

TEST(CameraTest, DefaultsDescribeA35mmPinhole)
{
    const CameraPtr camera = new Camera();
    EXPECT_EQ(camera->typeId(), Vorn::CameraTypeId);
    EXPECT_STREQ(camera->typeName(), "Camera");
    EXPECT_EQ(camera->getShutter(), Imath::V2f(0.0f, 0.0f));
    EXPECT_EQ(camera->getProjection(), "perspective");
    EXPECT_EQ(camera->getAperture(), Imath::V2f(36.0f, 24.0f));
    EXPECT_EQ(camera->getApertureOffset(), Imath::V2f(0.0f, 0.0f));
    EXPECT_EQ(camera->getFocalLength(), 35.0f);
    EXPECT_EQ(camera->getFocalLengthWorldScale(), 0.1f);
    EXPECT_EQ(camera->getFStop(), 0.0f);
    EXPECT_EQ(camera->getFocusDistance(), 1.0f);
}

struct FrustumCase
{
    const char* name;
    std::string projection;
    Imath::V2f aperture;
    Imath::V2f offset;
    float focalLength;
    Imath::V2f min;
    Imath::V2f max;
};

using TestUtils::operator<<;

class CameraFrustumTest : public testing::TestWithParam<FrustumCase>
{
};

TEST_P(CameraFrustumTest, FollowsProjectionApertureAndOffset)
{
    const FrustumCase& c = GetParam();
    const CameraPtr camera = new Camera();
    camera->setProjection(c.projection);
    camera->setAperture(c.aperture);
    camera->setApertureOffset(c.offset);
    camera->setFocalLength(c.focalLength);
    const Imath::Box2f frustum = camera->frustum();
    EXPECT_EQ(frustum.min, c.min);
    EXPECT_EQ(frustum.max, c.max);
}

const FrustumCase kFrustumCases[] = {
    {"PerspectiveUnitHeight", "perspective", {70, 35}, {0, 0}, 35, {-1, -0.5f}, {1, 0.5f}},
    {"PerspectiveOffsetDividedByFocalLength",
     "perspective",
     {70, 35},
     {35, 0},
     35,
     {0, -0.5f},
     {2, 0.5f}},
    {"OrthographicIgnoresFocalLength",
     "orthographic",
     {4, 2},
     {0.5f, 0},
     35,
     {-1.5f, -1},
     {2.5f, 1}},
    {"OtherProjectionsAreFlat", "fisheye", {4, 2}, {0, 0}, 35, {-2, -1}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CameraFrustumTest, testing::ValuesIn(kFrustumCases),
                         TestUtils::CaseName());

TEST(CameraTest, NegativeApertureGivesEmptyFrustum)
{
    const CameraPtr camera = new Camera();
    camera->setProjection("orthographic");
    // Half of the height -2 is -1, so y starts at 0 + 1 and ends at 0 - 1. The swapped corners are
    // kept as they come, which is what makes the box empty.
    camera->setAperture(Imath::V2f(4.0f, -2.0f));
    const Imath::Box2f frustum = camera->frustum();
    EXPECT_TRUE(frustum.isEmpty());
    EXPECT_EQ(frustum.min, Imath::V2f(-2.0f, 1.0f));
    EXPECT_EQ(frustum.max, Imath::V2f(2.0f, -1.0f));
}

TEST(CameraTest, CopyIsEqualAndIndependent)
{
    const CameraPtr camera = new Camera();
    camera->setShutter(Imath::V2f(-0.25f, 0.25f));
    camera->setFStop(2.8f);
    camera->setFocusDistance(10.0f);

    const CameraPtr copy = camera->copy();
    EXPECT_NE(copy.get(), camera.get());
    EXPECT_TRUE(copy->isEqualTo(camera.get()));
    EXPECT_EQ(copy->getShutter(), Imath::V2f(-0.25f, 0.25f));

    // Changing one field of the copy must break equality and leave the first camera at 10.
    copy->setFocusDistance(5.0f);
    EXPECT_FALSE(copy->isEqualTo(camera.get()));
    EXPECT_EQ(camera->getFocusDistance(), 10.0f);
    EXPECT_FALSE(camera->isEqualTo(nullptr));
}

} // namespace
