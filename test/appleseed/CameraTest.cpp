/*
 * Checks how cameras are made by model name. A registrar maps an exact model name to a factory,
 * and the factory's create() yields a camera under an auto_release_ptr that no longer depends on
 * the registrar or on the caller's parameters. Two tables drive the lookup tests, one of names
 * that must be found and one of names that must give null; the remaining tests cover lifetimes and
 * factories used without a registrar.
 */
#include "renderer/api/camera.h"
#include "renderer/api/utility.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

using foundation::auto_release_ptr;

namespace
{

using TestUtils::operator<<;

// The name is a label for the row; the test bodies read model alone.
struct ModelCase
{
    const char* name;
    const char* model;
};

const ModelCase built_in_models[] = {
    {"Pinhole", "pinhole_camera"},
    {"ThinLens", "thinlens_camera"},
    {"Orthographic", "orthographic_camera"},
};

class CameraFactoryRegistrarBuiltIn : public testing::TestWithParam<ModelCase>
{
};

// Near misses: lookup must match the whole name with its case and must not fall back to a default
// camera, even for the empty name.
const ModelCase unknown_models[] = {
    {"Fisheye", "fisheye_camera"},
    {"Capitalised", "Pinhole_camera"},
    {"Empty", ""},
    {"WithoutSuffix", "pinhole"},
};

class CameraFactoryRegistrarUnknown : public testing::TestWithParam<ModelCase>
{
};

} // namespace

TEST_P(CameraFactoryRegistrarBuiltIn, FindsTheThreeBuiltInModels)
{
    const char* model = GetParam().model;
    foundation::SearchPaths search_paths;
    const renderer::CameraFactoryRegistrar registrar(search_paths);
    const renderer::ICameraFactory* factory = registrar.lookup(model);
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(factory->get_model(), model);

    renderer::ParamArray params;
    params.insert("focal_length", 3.5f);
    auto_release_ptr<renderer::Camera> camera = factory->create("camera", params);
    ASSERT_TRUE(camera);
    EXPECT_STREQ(camera->get_model(), model);
    EXPECT_STREQ(camera->get_name(), "camera");
    EXPECT_EQ(camera->get_class_uid(), renderer::Camera::get_class_uid());
    EXPECT_TRUE(camera->transform_sequence().empty());

    // The camera keeps its own copy of the parameters.
    params.insert("focal_length", "changed");
    // Parameters read back as text, so the number 3.5f comes out as "3.5".
    EXPECT_STREQ(camera->get_parameters().get("focal_length"), "3.5");
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraFactoryRegistrarBuiltIn, testing::ValuesIn(built_in_models),
                         TestUtils::CaseName());

TEST_P(CameraFactoryRegistrarUnknown, FindsNoOtherModel)
{
    foundation::SearchPaths search_paths;
    const renderer::CameraFactoryRegistrar registrar(search_paths);
    EXPECT_EQ(registrar.lookup(GetParam().model), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraFactoryRegistrarUnknown, testing::ValuesIn(unknown_models),
                         TestUtils::CaseName());

TEST(CameraFactoryRegistrar, CamerasOutliveTheRegistrar)
{
    auto_release_ptr<renderer::Camera> camera;
    {
        const renderer::CameraFactoryRegistrar registrar;
        // The registrar goes away at the end of this block, so the calls below run on a camera
        // whose registrar is gone.
        camera = registrar.lookup("thinlens_camera")->create("camera", renderer::ParamArray());
    }
    EXPECT_STREQ(camera->get_model(), "thinlens_camera");
    camera->transform_sequence().set_transform(0.0f, foundation::Transformd::identity());
    EXPECT_EQ(camera->transform_sequence().size(), 1u);
}

TEST(CameraFactories, AreInstanceFactories)
{
    EXPECT_STREQ(renderer::PinholeCameraFactory().get_model(), "pinhole_camera");
    EXPECT_STREQ(renderer::ThinLensCameraFactory().get_model(), "thinlens_camera");
    EXPECT_STREQ(renderer::OrthographicCameraFactory().get_model(), "orthographic_camera");
    // The factory is a temporary that dies at the end of this statement, before the camera is
    // used.
    auto_release_ptr<renderer::Camera> camera =
        renderer::OrthographicCameraFactory().create("ortho", renderer::ParamArray());
    EXPECT_STREQ(camera->get_model(), "orthographic_camera");
}
