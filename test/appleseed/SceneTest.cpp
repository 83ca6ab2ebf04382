// The bundled layer's scene: its containers, which own what goes in and make the scene its
// parent, and its one environment, which finds the entities it names in the scene.

#include "renderer/api/scene.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/color.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

namespace
{

using foundation::auto_release_ptr;

// Makes an environment whose two inputs are plain strings, so the entities they name need not
// exist when it is built. The tests below rely on that to pass names the scene does not hold, such
// as "cloudy" or "a". The caller owns the result until it hands it to a scene.
auto_release_ptr<renderer::Environment> environmentNaming(const char* edf, const char* shader)
{
    return renderer::EnvironmentFactory::create(
        "environment",
        renderer::ParamArray().insert("environment_edf", edf).insert("environment_shader", shader));
}

TEST(Scene, StartsEmptyAndNamedScene)
{
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    EXPECT_STREQ(scene->get_name(), "scene");
    EXPECT_EQ(scene->get_class_uid(), renderer::Scene::get_class_uid());
    EXPECT_TRUE(scene->colors().empty());
    EXPECT_TRUE(scene->textures().empty());
    EXPECT_TRUE(scene->texture_instances().empty());
    EXPECT_TRUE(scene->shader_groups().empty());
    EXPECT_TRUE(scene->environment_edfs().empty());
    EXPECT_TRUE(scene->environment_shaders().empty());
    EXPECT_EQ(scene->get_environment(), nullptr);
}

// Puts one entity in each of the six containers, finds each again by name and compares its parent
// with the scene, then checks what clear() empties and what it keeps.
TEST(Scene, ContainersOwnTheirEntitiesAndMakeTheSceneTheirParent)
{
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    // The count given to ColorValueArray below has to match the length of this array: one value
    // here.
    const float grey[] = {0.5f};
    scene->colors().insert(renderer::ColorEntityFactory::create(
        "grey", renderer::ParamArray(), renderer::ColorValueArray(1, grey)));
    scene->textures().insert(renderer::DiskTexture2dFactory().create(
        "map", renderer::ParamArray().insert("filename", "sky.exr"), foundation::SearchPaths()));
    scene->texture_instances().insert(
        renderer::TextureInstanceFactory::create("map_instance", renderer::ParamArray(), "map"));
    scene->shader_groups().insert(renderer::ShaderGroupFactory::create("material"));
    scene->environment_edfs().insert(
        renderer::ConstantEnvironmentEDFFactory().create("sky", renderer::ParamArray()));
    scene->environment_shaders().insert(
        renderer::EDFEnvironmentShaderFactory().create("sky_shader", renderer::ParamArray()));

    // These are borrowed pointers, since the containers own the entities. The first four must not
    // be read once clear() has run, so the loop comes before it.
    const renderer::Entity* const entities[] = {
        scene->colors().get_by_name("grey"),
        scene->textures().get_by_name("map"),
        scene->texture_instances().get_by_name("map_instance"),
        scene->shader_groups().get_by_name("material"),
        scene->environment_edfs().get_by_name("sky"),
        scene->environment_shaders().get_by_name("sky_shader"),
    };
    for (const renderer::Entity* entity : entities)
    {
        // A failed lookup gives null, and ASSERT_NE ends the test there, before the next line
        // would dereference it.
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->get_parent(), scene.get()) << entity->get_name();
    }

    // What the scene shares with assemblies goes; its environment EDFs and shaders stay.
    scene->clear();
    EXPECT_TRUE(scene->colors().empty());
    EXPECT_TRUE(scene->textures().empty());
    EXPECT_TRUE(scene->texture_instances().empty());
    EXPECT_TRUE(scene->shader_groups().empty());
    // The one EDF inserted above is still counted, so clear() does not bring the scene back to its
    // newly created state.
    EXPECT_EQ(scene->environment_edfs().size(), 1u);
}

// Uses bare groups to show that the parent comes from the constructor's argument: entities put in
// a group built with a scene get that scene, and those put in a default-built group get null.
TEST(BaseGroup, GivesItsParentToWhatGoesIn)
{
    auto_release_ptr<renderer::Scene> owner = renderer::SceneFactory::create();
    // The group is given a raw pointer and does not own the scene. As owner is declared first, it
    // is destroyed after the group. Inserting below fills the group's container, not the scene's.
    renderer::BaseGroup group(owner.get());
    group.shader_groups().insert(renderer::ShaderGroupFactory::create("material"));
    EXPECT_EQ(group.shader_groups().get_by_name("material")->get_parent(), owner.get());

    // A const group still accepts insertions, because its accessors hand out containers that can
    // be changed.
    const renderer::BaseGroup orphans;
    orphans.shader_groups().insert(renderer::ShaderGroupFactory::create("material"));
    EXPECT_EQ(orphans.shader_groups().get_by_name("material")->get_parent(), nullptr);
}

// Asks the same environment for its entities before and after it joins the scene, then swaps in
// others whose names cannot be resolved.
TEST(Scene, EnvironmentFindsTheEntitiesItNamesInItsScene)
{
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->environment_edfs().insert(
        renderer::HosekEnvironmentEDFFactory().create("sky", renderer::ParamArray()));
    scene->environment_shaders().insert(renderer::EDFEnvironmentShaderFactory().create(
        "sky_shader", renderer::ParamArray().insert("environment_edf", "sky")));

    // Before it is in the scene, the names lead nowhere.
    auto_release_ptr<renderer::Environment> environment = environmentNaming("sky", "sky_shader");
    EXPECT_STREQ(environment->get_model(), "generic_environment");
    EXPECT_STREQ(renderer::EnvironmentFactory::get_model(), "generic_environment");
    // The EDF named "sky" already exists in the scene, so null here comes from the environment
    // having no parent to search, not from a missing entity.
    EXPECT_EQ(environment->get_uncached_environment_edf(), nullptr);
    EXPECT_EQ(environment->get_uncached_environment_shader(), nullptr);

    // Ownership moves to the scene, so from here on the test goes through get_environment() and no
    // longer uses the local pointer.
    scene->set_environment(environment);
    // Valid only until the next set_environment(), which releases this environment.
    const renderer::Environment* held = scene->get_environment();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->get_parent(), scene.get());
    // Compares addresses: the lookup yields the scene's own entity, not a copy with the same name.
    EXPECT_EQ(held->get_uncached_environment_edf(), scene->environment_edfs().get_by_name("sky"));
    EXPECT_EQ(held->get_uncached_environment_shader(),
              scene->environment_shaders().get_by_name("sky_shader"));

    // A name the scene does not hold, and an input not set, give null.
    scene->set_environment(environmentNaming("cloudy", "sky_shader"));
    EXPECT_EQ(scene->get_environment()->get_uncached_environment_edf(), nullptr);
    scene->set_environment(
        renderer::EnvironmentFactory::create("environment", renderer::ParamArray()));
    EXPECT_EQ(scene->get_environment()->get_uncached_environment_shader(), nullptr);
}

// Replaces an environment named by "a" with one named by "b", then with an empty pointer. None of
// these names exist in the scene, which does not stop set_environment() from accepting them.
TEST(Scene, SettingAnEnvironmentReleasesTheOneBefore)
{
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->set_environment(environmentNaming("a", "a_shader"));
    scene->set_environment(environmentNaming("b", "b_shader"));
    EXPECT_STREQ(scene->get_environment()->get_parameters().get("environment_edf"), "b");
    // The first was released (LeakSanitizer would see it otherwise); none is left after null.
    scene->set_environment(auto_release_ptr<renderer::Environment>());
    EXPECT_EQ(scene->get_environment(), nullptr);
}

} // namespace
