// What only environments do: the three entities a conversion makes in the scene, their names,
// the maps that become textures, the orientation, and a second conversion replacing the first.
// The inputs, values, warnings and refusals that environments share with lights are in
// LightAlgoTest.cpp.

#include "ModelInputTestUtils.h"
#include "ParamArrayTestUtils.h"

#include "VornAppleseed/EnvironmentAlgo.h"

#include "Vorn/TypedData.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/color.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using ModelInputTestUtils::makeShader;
using ParamArrayTestUtils::entries;
using Strings = std::vector<std::string>;

renderer::EnvironmentEDF* convert(const VornScene::ShaderPtr& shader, const std::string& name,
                                  renderer::Scene& scene, const Imath::M44f& matrix = Imath::M44f())
{
    return VornAppleseed::EnvironmentAlgo::convert(shader.get(), name, matrix, scene);
}

TEST(EnvironmentAlgo, MakesTheEDFItsShaderAndTheEnvironmentNamingBoth)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const renderer::EnvironmentEDF* edf =
        convert(makeShader("hosek_environment_edf", "environment",
                           {{"sun_theta", new Vorn::FloatData(30.0f)},
                            {"turbidity", new Vorn::FloatData(3.0f)}}),
                "sky", *scene);

    ASSERT_EQ(scene->environment_edfs().size(), 1u);
    EXPECT_EQ(edf, scene->environment_edfs().get_by_name("sky"));
    EXPECT_STREQ(edf->get_model(), "hosek_environment_edf");
    EXPECT_EQ(edf->get_parent(), scene.get());
    EXPECT_EQ(entries(edf->get_parameters()), (Strings{"sun_theta=30", "turbidity=3"}));

    ASSERT_EQ(scene->environment_shaders().size(), 1u);
    const renderer::EnvironmentShader* shader =
        scene->environment_shaders().get_by_name("sky_shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->get_model(), "edf_environment_shader");
    EXPECT_EQ(entries(shader->get_parameters()), Strings{"environment_edf=sky"});

    const renderer::Environment* environment = scene->get_environment();
    ASSERT_NE(environment, nullptr);
    EXPECT_STREQ(environment->get_name(), "sky");
    EXPECT_STREQ(environment->get_model(), "generic_environment");
    EXPECT_EQ(entries(environment->get_parameters()),
              (Strings{"environment_edf=sky", "environment_shader=sky_shader"}));
    EXPECT_EQ(environment->get_uncached_environment_edf(), edf);
    EXPECT_EQ(environment->get_uncached_environment_shader(), shader);

    // Nothing else: no colour, no texture.
    EXPECT_TRUE(scene->colors().empty());
    EXPECT_TRUE(scene->textures().empty());
    EXPECT_TRUE(scene->texture_instances().empty());
}

// The EDFs and shaders are named, not held: every name must find its own entity.
TEST(EnvironmentAlgo, ASecondConversionReplacesTheEnvironmentUnderNamesOfItsOwn)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const renderer::EnvironmentEDF* first =
        convert(makeShader("constant_environment_edf", "environment"), "sky", *scene);
    const renderer::EnvironmentEDF* second =
        convert(makeShader("gradient_environment_edf", "environment"), "sky", *scene);

    EXPECT_STREQ(first->get_name(), "sky");
    EXPECT_STREQ(second->get_name(), "sky_2");
    EXPECT_EQ(scene->environment_edfs().get_by_name("sky_2"), second);
    ASSERT_NE(scene->environment_shaders().get_by_name("sky_shader"), nullptr);
    const renderer::EnvironmentShader* shader =
        scene->environment_shaders().get_by_name("sky_2_shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(entries(shader->get_parameters()), Strings{"environment_edf=sky_2"});

    const renderer::Environment* environment = scene->get_environment();
    EXPECT_STREQ(environment->get_name(), "sky_2");
    EXPECT_EQ(environment->get_uncached_environment_edf(), second);
    EXPECT_EQ(environment->get_uncached_environment_shader(), shader);
}

// A name taken by an environment shader of the caller's is not taken again.
TEST(EnvironmentAlgo, ShaderNameIsMadeUniqueToo)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->environment_shaders().insert(renderer::BackgroundEnvironmentShaderFactory().create(
        "sky_shader", renderer::ParamArray()));
    convert(makeShader("constant_environment_edf", "environment"), "sky", *scene);
    EXPECT_STREQ(scene->get_environment()->get_parameters().get("environment_shader"),
                 "sky_shader_2");
    EXPECT_STREQ(scene->get_environment()->get_uncached_environment_shader()->get_model(),
                 "edf_environment_shader");
}

TEST(EnvironmentAlgo, LatLongMapsBecomeTexturesAndInstancesNamedAfterTheEDF)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const VornScene::ShaderPtr shader =
        makeShader("latlong_map_environment_edf", "environment",
                   {{"radiance", new Vorn::StringData("/maps/studio 4k.exr")},
                    {"radiance_multiplier", new Vorn::StringData("maps/mask.exr")},
                    {"exposure", new Vorn::FloatData(1.5f)}});
    const renderer::EnvironmentEDF* first = convert(shader, "sky", *scene);
    EXPECT_EQ(entries(first->get_parameters()),
              (Strings{"exposure=1.5", "radiance=sky_radiance_instance",
                       "radiance_multiplier=sky_radiance_multiplier_instance"}));

    const renderer::Texture* radiance = scene->textures().get_by_name("sky_radiance");
    ASSERT_NE(radiance, nullptr);
    EXPECT_STREQ(radiance->get_model(), "disk_texture_2d");
    EXPECT_EQ(entries(radiance->get_parameters()),
              (Strings{"color_space=linear_rgb", "filename=/maps/studio 4k.exr"}));
    const renderer::TextureInstance* instance =
        scene->texture_instances().get_by_name("sky_radiance_instance");
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->get_texture_name(), "sky_radiance");
    EXPECT_EQ(instance->get_transform(), foundation::Transformf::identity());
    EXPECT_NE(scene->textures().get_by_name("sky_radiance_multiplier"), nullptr);

    // The same shader again: its maps follow the EDF's new name.
    const renderer::EnvironmentEDF* second = convert(shader, "sky", *scene);
    EXPECT_STREQ(second->get_parameters().get("radiance"), "sky_2_radiance_instance");
    EXPECT_STREQ(
        scene->texture_instances().get_by_name("sky_2_radiance_instance")->get_texture_name(),
        "sky_2_radiance");
    EXPECT_EQ(scene->textures().size(), 4u);
}

TEST(EnvironmentAlgo, ColoursGoIntoTheScene)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const renderer::EnvironmentEDF* edf = convert(
        makeShader("gradient_environment_edf", "environment",
                   {{"horizon_radiance", new Vorn::Color3fData(Imath::Color3f(0.5f))},
                    {"zenith_radiance", new Vorn::Color3fData(Imath::Color3f(0.1f, 0.2f, 0.9f))}}),
        "sky", *scene);
    EXPECT_EQ(entries(edf->get_parameters()),
              (Strings{"horizon_radiance=0.5", "zenith_radiance=sky_zenith_radiance"}));
    ASSERT_EQ(scene->colors().size(), 1u);
    const renderer::ColorEntity* zenith = scene->colors().get_by_name("sky_zenith_radiance");
    ASSERT_NE(zenith, nullptr);
    EXPECT_EQ(zenith->get_values()[2], 0.9f);
    EXPECT_EQ(zenith->get_parent(), scene.get());
}

// The sky's orientation is one key, at time 0: here +Y, the gradient's up, turned onto +Z.
TEST(EnvironmentAlgo, OrientsTheEDFWithOneKeyAtTimeZero)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    const Imath::M44f turn(1, 0, 0, 0,  //
                           0, 0, 1, 0,  //
                           0, -1, 0, 0, //
                           0, 0, 0, 1);
    const renderer::EnvironmentEDF* edf =
        convert(makeShader("gradient_environment_edf", "environment"), "sky", *scene, turn);
    ASSERT_EQ(edf->transform_sequence().size(), 1u);
    float time = -1.0f;
    foundation::Transformd transform;
    edf->transform_sequence().get_transform(0, time, transform);
    EXPECT_EQ(time, 0.0f);
    const foundation::Matrix4d& m = transform.get_local_to_parent();
    // The second column is where local +Y goes.
    EXPECT_EQ(m(0, 1), 0.0);
    EXPECT_EQ(m(1, 1), 0.0);
    EXPECT_EQ(m(2, 1), 1.0);
    EXPECT_EQ(transform.get_parent_to_local()(1, 2), 1.0);
}

} // namespace
