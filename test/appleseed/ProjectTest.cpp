// The project and the scene structure around it: projects, configurations, entity maps,
// assemblies and their instances, object instances and materials.

#include "renderer/api/project.h"
#include "foundation/math/transform.h"
#include "renderer/api/camera.h"
#include "renderer/api/frame.h"
#include "renderer/api/light.h"
#include "renderer/api/material.h"
#include "renderer/api/object.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using renderer::ParamArray;

namespace
{

using TestUtils::operator<<;

// The text values of a dictionary, the children's under "child.key".
std::map<std::string, std::string> flattened(const foundation::Dictionary& dictionary,
                                             const std::string& prefix = "")
{
    // The result is an ordered std::map, so comparing it with an expected table does not depend on
    // the order in which the dictionary yields its entries.
    std::map<std::string, std::string> values;
    for (const auto& item : dictionary.strings())
    {
        values[prefix + item.key()] = item.value();
    }
    for (const auto& item : dictionary.dictionaries())
    {
        // Each level of recursion extends the prefix by its own key and a dot. A value 1 stored
        // under a, then b, then c is reached with the prefixes "a." and "a.b." and ends up as
        // "a.b.c".
        for (const auto& child : flattened(item.value(), prefix + item.key() + "."))
        {
            // insert() does not overwrite, so if a text key of this level already spells the same
            // dotted path as a child's entry, the text value stays.
            values.insert(child);
        }
    }
    return values;
}

// Compared as a whole map, so an extra, missing or changed parameter fails the test. The dotted
// key stands for a value in a child dictionary, in the form that flattened() produces.
const std::map<std::string, std::string> kBaseFinal = {{"spectrum_mode", "rgb"},
                                                       {"sampling_mode", "qmc"},
                                                       {"passes", "1"},
                                                       {"frame_renderer", "generic"},
                                                       {"tile_renderer", "generic"},
                                                       {"pixel_renderer", "uniform"},
                                                       {"uniform_pixel_renderer.samples", "64"},
                                                       {"sample_renderer", "generic"},
                                                       {"lighting_engine", "pt"}};

// Shorter than the final table: it has no pass count, tile renderer or pixel renderer entries, and
// since whole maps are compared, the configuration must not have them either.
const std::map<std::string, std::string> kBaseInteractive = {
    {"spectrum_mode", "rgb"},          {"sampling_mode", "qmc"},
    {"frame_renderer", "progressive"}, {"sample_generator", "generic"},
    {"sample_renderer", "generic"},    {"lighting_engine", "pt"}};

} // namespace

TEST(ProjectTest, StartsWithTheBaseConfigurationsAndRevision31)
{
    const auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    EXPECT_STREQ(project->get_name(), "p");
    // The revision of a new project and the library's constant are each compared with the literal
    // 31, so a change of format revision has to be followed in both checks and in the test's name.
    EXPECT_EQ(project->get_format_revision(), 31u);
    EXPECT_EQ(renderer::ProjectFormatRevision, 31u);
    EXPECT_FALSE(project->has_path());
    EXPECT_EQ(project->get_scene(), nullptr);
    EXPECT_EQ(project->get_frame(), nullptr);
    EXPECT_EQ(project->search_paths().get_path_count(), 0u);
    ASSERT_EQ(project->configurations().size(), 2u);
    const renderer::Configuration* final = project->configurations().get_by_name("base_final");
    const renderer::Configuration* interactive =
        project->configurations().get_by_name("base_interactive");
    // ASSERT rather than EXPECT, because the pointers are dereferenced below and the test has to
    // stop here if a lookup fails.
    ASSERT_NE(final, nullptr);
    ASSERT_NE(interactive, nullptr);
    EXPECT_EQ(flattened(final->get_parameters()), kBaseFinal);
    EXPECT_EQ(flattened(interactive->get_parameters()), kBaseInteractive);
    EXPECT_EQ(final->get_base(), nullptr);
    EXPECT_EQ(final->get_parent(), project.get());
}

TEST(ProjectTest, AddsTheDefaultConfigurationsOnTheirBases)
{
    const auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    project->add_default_configurations();
    // The two base configurations of a new project are still there; "final" and "interactive" are
    // added next to them.
    ASSERT_EQ(project->configurations().size(), 4u);
    renderer::Configuration* final = project->configurations().get_by_name("final");
    const renderer::Configuration* interactive =
        project->configurations().get_by_name("interactive");
    ASSERT_NE(final, nullptr);
    ASSERT_NE(interactive, nullptr);
    // Compares addresses: the base has to be the very configuration the project holds, not an
    // equal copy.
    EXPECT_EQ(final->get_base(), project->configurations().get_by_name("base_final"));
    EXPECT_EQ(interactive->get_base(), project->configurations().get_by_name("base_interactive"));
    // get_parameters() gives only the configuration's own values, so it is empty here, while
    // get_inherited_parameters() merges in those of the base.
    EXPECT_TRUE(final->get_parameters().empty());
    EXPECT_EQ(flattened(interactive->get_inherited_parameters()), kBaseInteractive);

    // Its own values win over the base's; the rest come from the base.
    final->get_parameters().insert_path("uniform_pixel_renderer.samples", "16");
    final->get_parameters().insert("rendering_threads", "4");
    // Starts from the nine base entries. The sample count is replaced, 64 becoming 16, and the
    // thread count is new, so ten entries are expected after the merge.
    std::map<std::string, std::string> expected = kBaseFinal;
    expected["uniform_pixel_renderer.samples"] = "16";
    expected["rendering_threads"] = "4";
    EXPECT_EQ(flattened(final->get_inherited_parameters()), expected);
}

TEST(ProjectTest, NamesBaseConfigurations)
{
    using renderer::BaseConfigurationFactory;
    EXPECT_TRUE(BaseConfigurationFactory::is_base_configuration("base_final"));
    EXPECT_TRUE(BaseConfigurationFactory::is_base_configuration("base_interactive"));
    EXPECT_FALSE(BaseConfigurationFactory::is_base_configuration("final"));
    // Null is a permitted argument and simply names no base configuration.
    EXPECT_FALSE(BaseConfigurationFactory::is_base_configuration(nullptr));
    EXPECT_TRUE(BaseConfigurationFactory::is_base_final_configuration("base_final"));
    EXPECT_FALSE(BaseConfigurationFactory::is_base_final_configuration("base_interactive"));
    EXPECT_TRUE(BaseConfigurationFactory::is_base_interactive_configuration("base_interactive"));
}

TEST(ProjectTest, FindsTheActiveCameraThroughTheFrame)
{
    const auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->cameras().insert(renderer::PinholeCameraFactory().create("one", ParamArray()));
    scene->cameras().insert(renderer::PinholeCameraFactory().create("two", ParamArray()));
    // Taken before the scene is handed over. The pointer stays valid afterwards because the camera
    // belongs to the scene, which the project then keeps alive.
    renderer::Camera* two = scene->cameras().get_by_name("two");
    EXPECT_EQ(two->get_parent(), scene.get());
    // Passing the auto_release_ptr transfers ownership, so from here on the scene is reached
    // through the project and no longer through the local variable.
    project->set_scene(scene);
    EXPECT_EQ(project->get_scene()->get_parent(), project.get());
    // The active camera is found by the name the frame carries. Without a frame there is no name
    // to look up, even though the scene has two cameras.
    EXPECT_EQ(project->get_uncached_active_camera(), nullptr) << "no frame";

    project->set_frame(renderer::FrameFactory::create("beauty", ParamArray()));
    EXPECT_EQ(project->get_frame()->get_active_camera_name(), nullptr);
    EXPECT_EQ(project->get_uncached_active_camera(), nullptr) << "no camera named";
    // The camera name is a parameter given when the frame is created, so each case sets a new
    // frame in place of the previous one.
    project->set_frame(
        renderer::FrameFactory::create("beauty", ParamArray().insert("camera", "two")));
    EXPECT_STREQ(project->get_frame()->get_active_camera_name(), "two");
    // "two" was inserted second, so this result shows a lookup by name and not just the first
    // camera of the scene.
    EXPECT_EQ(project->get_uncached_active_camera(), two);
    project->set_frame(
        renderer::FrameFactory::create("beauty", ParamArray().insert("camera", "three")));
    // A name that matches no camera gives null; there is no fallback to another camera.
    EXPECT_EQ(project->get_uncached_active_camera(), nullptr) << "an unknown camera";
}

TEST(EntityMapTest, OwnsItsEntitiesAndFindsThem)
{
    const auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    renderer::AssemblyContainer& assemblies = scene->assemblies();
    EXPECT_TRUE(assemblies.empty());
    std::vector<foundation::UniqueID> ids;
    for (const char* name : {"b", "a", "b"})
    {
        auto_release_ptr<renderer::Assembly> assembly = renderer::AssemblyFactory().create(name);
        // The id is read before insert(), which takes ownership and leaves the local pointer
        // unusable.
        ids.push_back(assembly->get_uid());
        assemblies.insert(assembly);
    }
    // An empty pointer is accepted and adds nothing, so the size stays at the three assemblies
    // from the loop.
    assemblies.insert(auto_release_ptr<renderer::Assembly>());
    EXPECT_EQ(assemblies.size(), 3u);
    // In the order of insertion; a name shared finds the first.
    std::vector<foundation::UniqueID> visited;
    for (const renderer::Assembly& assembly : assemblies)
    {
        visited.push_back(assembly.get_uid());
        EXPECT_EQ(assembly.get_parent(), scene.get());
    }
    EXPECT_EQ(visited, ids);
    // ids[0] and ids[2] both belong to assemblies called "b"; the earlier one is returned.
    EXPECT_EQ(assemblies.get_by_name("b")->get_uid(), ids[0]);
    EXPECT_EQ(assemblies.get_by_uid(ids[1])->get_name(), std::string("a"));
    EXPECT_EQ(assemblies.get_by_name("c"), nullptr);
    EXPECT_EQ(assemblies.get_by_name(nullptr), nullptr);
    // Offset far from the last collected id so that it matches none of the three assemblies.
    EXPECT_EQ(assemblies.get_by_uid(ids[2] + 1000), nullptr);

    // Removal goes by id, so only the first "b" disappears and the lookup by name then reaches the
    // second one, ids[2].
    assemblies.remove(ids[0]);
    EXPECT_EQ(assemblies.size(), 2u);
    EXPECT_EQ(assemblies.get_by_name("b")->get_uid(), ids[2]);
    // Removing an id that is no longer in the map is harmless and leaves the other two entries
    // alone.
    assemblies.remove(ids[0]);
    EXPECT_EQ(assemblies.size(), 2u);
    assemblies.clear();
    EXPECT_TRUE(assemblies.empty());
}

TEST(AssemblyTest, HoldsItsEntitiesAsTheirParent)
{
    auto_release_ptr<renderer::Assembly> assembly =
        renderer::AssemblyFactory().create("assembly", ParamArray().insert("flag", "on"));
    EXPECT_STREQ(assembly->get_model(), "generic_assembly");
    EXPECT_STREQ(renderer::AssemblyFactory().get_model(), "generic_assembly");
    EXPECT_STREQ(assembly->get_parameters().get("flag"), "on");
    assembly->materials().insert(renderer::GenericMaterialFactory().create("m", ParamArray()));
    assembly->lights().insert(renderer::PointLightFactory().create("l", ParamArray()));
    assembly->objects().insert(renderer::MeshObjectFactory().create("o", ParamArray()));
    // The instance refers to its object by the name "o", not by pointer, just as the assembly
    // instance below names "inner".
    assembly->object_instances().insert(renderer::ObjectInstanceFactory::create(
        "i", ParamArray(), "o", foundation::Transformd::identity(),
        foundation::StringDictionary()));
    assembly->assemblies().insert(renderer::AssemblyFactory().create("inner"));
    assembly->assembly_instances().insert(
        renderer::AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));
    // Looked up after insertion, since the containers own the entities by then. The differing
    // types share the Entity base, which lets one loop check every parent.
    const renderer::Entity* entities[] = {assembly->materials().get_by_name("m"),
                                          assembly->lights().get_by_name("l"),
                                          assembly->objects().get_by_name("o"),
                                          assembly->object_instances().get_by_name("i"),
                                          assembly->assemblies().get_by_name("inner"),
                                          assembly->assembly_instances().get_by_name("inner_inst")};
    for (const renderer::Entity* entity : entities)
    {
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->get_parent(), assembly.get()) << entity->get_name();
    }
    // Empties the containers, so the pointers collected in entities must not be used past this
    // point.
    assembly->clear();
    EXPECT_TRUE(assembly->materials().empty());
    EXPECT_TRUE(assembly->object_instances().empty());
    EXPECT_TRUE(assembly->assemblies().empty());
}

TEST(AssemblyInstanceTest, NamesItsAssemblyAndKeepsItsTransforms)
{
    auto_release_ptr<renderer::AssemblyInstance> instance =
        renderer::AssemblyInstanceFactory::create("inst", ParamArray().insert("a", "b"),
                                                  "assembly");
    EXPECT_STREQ(instance->get_name(), "inst");
    EXPECT_STREQ(instance->get_assembly_name(), "assembly");
    // A new instance starts with no transform at all, not with an identity one; the size of 1
    // below comes from the single key set at time 0.5.
    EXPECT_TRUE(instance->transform_sequence().empty());
    instance->transform_sequence().set_transform(0.5f, foundation::Transformd::identity());
    EXPECT_EQ(instance->transform_sequence().size(), 1u);
    // A null assembly name is accepted and read back as a string. EXPECT_STREQ tells a null
    // pointer from a string, so a getter returning null would fail. The temporary instance lives
    // until the comparison is done.
    EXPECT_STREQ(
        renderer::AssemblyInstanceFactory::create("i", ParamArray(), nullptr)->get_assembly_name(),
        "");
}

TEST(ObjectInstanceTest, MapsSlotsToMaterialsPerSide)
{
    // Made to differ from the identity, so an instance that ignored the transform it was given
    // would fail the comparison below.
    foundation::Matrix4d m = foundation::Matrix4d::identity();
    m[3] = 2.0;
    const foundation::Transformd transform(m, m);
    auto_release_ptr<renderer::ObjectInstance> instance = renderer::ObjectInstanceFactory::create(
        "inst", ParamArray(), "object", transform,
        foundation::StringDictionary().insert("a", "front_a"));
    EXPECT_STREQ(instance->get_object_name(), "object");
    EXPECT_EQ(instance->get_transform(), transform);
    EXPECT_STREQ(instance->get_front_material_mappings().get("a"), "front_a");
    EXPECT_TRUE(instance->get_back_material_mappings().empty());

    // BothSides writes the slot into the front and the back mappings. The next call touches the
    // back only, so slot "a" ends up as "front_a" in front and "back_a" behind.
    instance->assign_material("b", renderer::ObjectInstance::BothSides, "both_b");
    instance->assign_material("a", renderer::ObjectInstance::BackSide, "back_a");
    EXPECT_EQ(instance->get_front_material_mappings(),
              foundation::StringDictionary().insert("a", "front_a").insert("b", "both_b"));
    EXPECT_EQ(instance->get_back_material_mappings(),
              foundation::StringDictionary().insert("a", "back_a").insert("b", "both_b"));
    // Only the given side is affected: the front loses "b" and keeps "a".
    instance->unassign_material("b", renderer::ObjectInstance::FrontSide);
    EXPECT_EQ(instance->get_front_material_mappings(),
              foundation::StringDictionary().insert("a", "front_a"));
    instance->clear_back_materials();
    EXPECT_TRUE(instance->get_back_material_mappings().empty());
    instance->clear_front_materials();
    EXPECT_TRUE(instance->get_front_material_mappings().empty());
}

namespace
{

struct MaterialInputCase
{
    const char* name;
    const char* key;
    // A pointer to a const getter, so one test body can serve every material input.
    const char* (renderer::Material::*getter)() const;
};

// Each row pairs a parameter key with the getter that must read it; a further input is covered by
// adding a row.
const MaterialInputCase kMaterialInputs[] = {
    {"SurfaceShader", "surface_shader", &renderer::Material::get_surface_shader_name},
    {"Bsdf", "bsdf", &renderer::Material::get_bsdf_name},
    {"Bssrdf", "bssrdf", &renderer::Material::get_bssrdf_name},
    {"Edf", "edf", &renderer::Material::get_edf_name},
    {"Volume", "volume", &renderer::Material::get_volume_name},
};

// Has no members of its own; it only ties the case type to the TEST_P below.
class MaterialInputs : public testing::TestWithParam<MaterialInputCase>
{
};

} // namespace

TEST_P(MaterialInputs, NameTheirEntityOrNone)
{
    const renderer::GenericMaterialFactory factory;
    const MaterialInputCase& input = GetParam();
    // The inner parentheses are needed because a call binds tighter than the .* operator. The
    // material is a temporary that lives to the end of the expression, long enough for the
    // returned name to be compared.
    EXPECT_EQ((factory.create("m", ParamArray()).ref().*input.getter)(), nullptr);
    EXPECT_EQ((factory.create("m", ParamArray().insert(input.key, "")).ref().*input.getter)(),
              nullptr);
    EXPECT_STREQ((factory.create("m", ParamArray().insert(input.key, "x")).ref().*input.getter)(),
                 "x");
}

// The last argument supplies the name of each generated test. GoogleTest needs these to be unique
// and free of spaces and punctuation, which the names in the table satisfy.
INSTANTIATE_TEST_SUITE_P(Keys, MaterialInputs, testing::ValuesIn(kMaterialInputs),
                         TestUtils::CaseName());

TEST(MaterialTest, FactoriesMakeTheirModels)
{
    const renderer::GenericMaterialFactory generic;
    const renderer::OSLMaterialFactory osl;
    EXPECT_STREQ(generic.get_model(), "generic_material");
    EXPECT_STREQ(osl.get_model(), "osl_material");
    EXPECT_STREQ(generic.create("a", ParamArray())->get_model(), "generic_material");
    auto_release_ptr<renderer::Material> material =
        osl.create("b", ParamArray().insert("osl_surface", "group"));
    EXPECT_STREQ(material->get_model(), "osl_material");
    EXPECT_STREQ(material->get_name(), "b");
    EXPECT_STREQ(material->get_parameters().get("osl_surface"), "group");
    EXPECT_STREQ(generic.get_model_metadata().get("default_model"), "true");
    // Checks that the key is absent, not that it holds some other value: only the generic model
    // carries the default mark here.
    EXPECT_FALSE(osl.get_model_metadata().strings().exist("default_model"));
    std::vector<std::string> inputs;
    for (size_t i = 0; i < osl.get_input_metadata().size(); ++i)
    {
        inputs.push_back(osl.get_input_metadata()[i].get("name"));
    }
    // Vectors compare in order, so the sequence of the inputs matters as well as their names. The
    // outer parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(inputs, (std::vector<std::string>{"osl_surface", "surface_shader", "alpha_map"}));
}

TEST(ParamArrayTest, InsertsAlongPaths)
{
    ParamArray params;
    // insert_path() returns the array, which allows chaining. Dots split the path into child
    // dictionaries, created as needed, and the number 2 is stored as text.
    params.insert_path("a.b.c", "1").insert_path("a.d", 2).insert_path("e", "3");
    // A path already present has its value replaced: "a.b.c" goes from 1 to 4 while its neighbour
    // "a.d" keeps 2.
    params.insert_path("a.b.c", "4");
    EXPECT_EQ(flattened(params),
              (std::map<std::string, std::string>{{"a.b.c", "4"}, {"a.d", "2"}, {"e", "3"}}));
}
