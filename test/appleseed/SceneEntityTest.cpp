/*
 * Checks that color, texture and texture instance entities keep what their factories are given and
 * fill in the expected defaults. Each test creates an entity and reads its properties back. No
 * image is needed: an instance refers to its texture by name, and that texture need not exist
 * here.
 */
#include "foundation/utility/searchpaths.h"
#include "renderer/api/color.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

using foundation::auto_release_ptr;

TEST(ColorEntity, KeepsValuesParametersAndUnitAlpha)
{
    const float rgb[] = {1.0f, 0.5f, 0.0f};
    const renderer::ColorValueArray values(3, rgb);
    renderer::ParamArray params;
    params.insert("color_space", "linear_rgb");

    renderer::ColorContainer colors;
    // The container holds the entity from here on, so the test gets at it by name, and `color`
    // must not be used after `colors` is gone.
    colors.insert(renderer::ColorEntityFactory::create("red", params, values));
    const renderer::ColorEntity* color = colors.get_by_name("red");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->get_values(), values);
    // No alpha was passed to create, so the entity supplies a single value of 1. The size check
    // guards the access to element 0.
    ASSERT_EQ(color->get_alpha().size(), 1u);
    EXPECT_EQ(color->get_alpha()[0], 1.0f);
    EXPECT_STREQ(color->get_parameters().get("color_space"), "linear_rgb");
    EXPECT_EQ(color->get_class_uid(), renderer::ColorEntity::get_class_uid());
}

TEST(DiskTexture2d, IsCreatedWithoutOpeningItsFile)
{
    renderer::ParamArray params;
    // Neither the file nor the search path exists, so creation succeeds only if it leaves the file
    // alone.
    params.insert("filename", "/nonexistent/wood.exr").insert("color_space", "linear_rgb");
    foundation::SearchPaths search_paths;
    search_paths.push_back_explicit_path("/nonexistent");

    const renderer::DiskTexture2dFactory factory;
    EXPECT_STREQ(factory.get_model(), "disk_texture_2d");
    auto_release_ptr<renderer::Texture> texture = factory.create("wood", params, search_paths);
    ASSERT_TRUE(texture);
    EXPECT_STREQ(texture->get_model(), "disk_texture_2d");
    EXPECT_STREQ(texture->get_name(), "wood");
    EXPECT_EQ(texture->get_parameters(), params);
}

TEST(TextureInstance, NamesItsTextureWithAnIdentityTransformByDefault)
{
    renderer::ParamArray params;
    params.insert("alpha_mode", "detect");
    auto_release_ptr<renderer::TextureInstance> instance =
        renderer::TextureInstanceFactory::create("wood_instance", params, "wood");
    EXPECT_STREQ(instance->get_name(), "wood_instance");
    EXPECT_STREQ(instance->get_texture_name(), "wood");
    EXPECT_EQ(instance->get_transform(), foundation::Transformf::identity());
    EXPECT_STREQ(instance->get_parameters().get("alpha_mode"), "detect");

    foundation::Matrix4f scale = foundation::Matrix4f::make_identity();
    // One entry off the identity is enough to tell a stored transform from the default.
    scale[0] = 2.0f;
    const foundation::Transformf transform(scale, foundation::Matrix4f::identity());
    auto_release_ptr<renderer::TextureInstance> scaled = renderer::TextureInstanceFactory::create(
        "scaled", renderer::ParamArray(), "wood", transform);
    EXPECT_EQ(scaled->get_transform(), transform);
}
