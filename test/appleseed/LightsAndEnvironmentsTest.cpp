// The bundled layer's lights, environment EDFs, environment shaders and environments: each
// factory's model and input metadata against appleseed 2.1's (ModelInputCases.h), and what the
// entities keep.

#include "CaseName.h"
#include "ModelInputCases.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/string.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/light.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

using ModelInputCases::Family;
using ModelInputCases::ModelInput;

// What a model's factory says of it, and the model of an entity it makes.
struct ModelFacts
{
    // Stays false when no factory answers to the name, so the tests assert it before they read the
    // other fields.
    bool found = false;
    // Left empty for the environment, whose branch in describe() fills the inputs and the entity's
    // model but not this.
    foundation::Dictionary model;
    foundation::DictionaryArray inputs;
    std::string entityModel;
};

// Fills `facts` if this factory's model is `model`, and otherwise leaves them as they are. That
// lets the overload below try one factory after another on the same object. Should two factories
// share a model name, the later call would overwrite the earlier one's facts.
template <typename Factory>
void describe(const std::string& model, ModelFacts& facts)
{
    const Factory factory;
    if (factory.get_model() != model)
        return;
    facts.found = true;
    facts.model = factory.get_model_metadata();
    facts.inputs = factory.get_input_metadata();
    // The entity is a temporary that is released at the end of this statement, so its model name
    // is copied into a std::string here and not kept as a pointer.
    facts.entityModel = factory.create("entity", renderer::ParamArray())->get_model();
}

// Finds a model by asking the listed factories in turn, since the tests know a model only by its
// name. A factory that is not listed here is not found, and its rows in the table then fail with
// "no factory of model".
ModelFacts describe(const std::string& model)
{
    ModelFacts facts;
    describe<renderer::DirectionalLightFactory>(model, facts);
    describe<renderer::MaxOmniLightFactory>(model, facts);
    describe<renderer::MaxSpotLightFactory>(model, facts);
    describe<renderer::PointLightFactory>(model, facts);
    describe<renderer::SpotLightFactory>(model, facts);
    describe<renderer::SunLightFactory>(model, facts);
    describe<renderer::ConstantEnvironmentEDFFactory>(model, facts);
    describe<renderer::ConstantHemisphereEnvironmentEDFFactory>(model, facts);
    describe<renderer::GradientEnvironmentEDFFactory>(model, facts);
    describe<renderer::HosekEnvironmentEDFFactory>(model, facts);
    describe<renderer::LatLongMapEnvironmentEDFFactory>(model, facts);
    describe<renderer::MirrorBallMapEnvironmentEDFFactory>(model, facts);
    describe<renderer::OSLEnvironmentEDFFactory>(model, facts);
    describe<renderer::PreethamEnvironmentEDFFactory>(model, facts);
    describe<renderer::EDFEnvironmentShaderFactory>(model, facts);
    describe<renderer::BackgroundEnvironmentShaderFactory>(model, facts);
    // The template does not fit here: it makes a factory object and asks it for model metadata,
    // while this factory is used through static calls.
    if (model == renderer::EnvironmentFactory::get_model())
    {
        facts.found = true;
        facts.inputs = renderer::EnvironmentFactory::get_input_metadata();
        facts.entityModel =
            renderer::EnvironmentFactory::create("entity", renderer::ParamArray())->get_model();
    }
    return facts;
}

// The input's metadata, or null.
const foundation::Dictionary* findInput(const foundation::DictionaryArray& inputs,
                                        const std::string& name)
{
    // The pointer returned points into `inputs`, so the caller must keep the array alive and
    // unchanged while using it.
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // The key is tested before it is read, so an entry without a name is passed over.
        if (inputs[i].strings().exist("name") && inputs[i].get("name") == name)
            return &inputs[i];
    }
    return nullptr;
}

// Turns a missing key into a text of its own, so that one string comparison covers both presence
// and value, and a failure prints which of the two was wrong. A key that is present but empty
// gives "" and stays distinct from a missing one.
std::string textOrNone(const foundation::StringDictionary& strings, const char* key)
{
    return strings.exist(key) ? strings.get(key) : "<none>";
}

// The entity kinds in the table's order and form.
std::string entityTypes(const foundation::Dictionary& input)
{
    // An input without the dictionary gives the same text as one with an empty dictionary.
    if (!input.dictionaries().exist("entity_types"))
        return "";
    const foundation::StringDictionary& types = input.dictionaries().get("entity_types").strings();
    std::string result;
    // Walks a fixed list and not the dictionary, so the text does not depend on the order in which
    // the dictionary holds its keys. An input with "texture_instance" and "color" gives "color
    // texture_instance".
    for (const char* kind :
         {"color", "texture_instance", "environment_edf", "environment_shader", "shader_group"})
    {
        if (types.exist(kind))
            result += (result.empty() ? "" : " ") + std::string(kind);
    }
    // Counts the kinds in the text as its spaces plus one, or zero for an empty text, and compares
    // that with the dictionary's size. "color texture_instance" has one space and so stands for
    // two kinds; a third key that the list above lacks makes the sizes differ. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(std::count(result.begin(), result.end(), ' ') + (result.empty() ? 0 : 1),
              static_cast<std::ptrdiff_t>(types.size()))
        << "an entity kind the table does not know";
    return result;
}

// A bound as the table writes it: "<value>", "<value> <type>", or null for none. The value is
// compared as a number, the type only where the table gives one.
void expectBound(const foundation::Dictionary& input, const char* key, const char* expected)
{
    const bool present = input.dictionaries().exist(key);
    // Fails both when a bound is missing and when there is one the table does not have. The ASSERT
    // leaves this function only, so the caller goes on to its next check.
    ASSERT_EQ(present, expected != nullptr) << key;
    if (!present)
        return;
    const foundation::StringDictionary& bound = input.dictionaries().get(key).strings();
    const std::string text = expected;
    const size_t space = text.find(' ');
    // Without a space in the text, `space` is npos and substr() yields the whole text. Comparing
    // numbers lets "1" and "1.0" count as the same bound.
    EXPECT_EQ(foundation::from_string<double>(bound.get("value")),
              foundation::from_string<double>(text.substr(0, space)))
        << key;
    if (space != std::string::npos)
    {
        EXPECT_EQ(std::string(bound.get("type")), text.substr(space + 1)) << key;
    }
}

class ModelInputMetadata : public testing::TestWithParam<ModelInput>
{
};

// Checks one row of the table against the factory. The two ASSERTs come first because the checks
// below dereference `input`, which points into `facts`.
TEST_P(ModelInputMetadata, IsAppleseedsInput)
{
    const ModelInput& c = GetParam();
    const ModelFacts facts = describe(c.model);
    ASSERT_TRUE(facts.found) << "no factory of model " << c.model;
    const foundation::Dictionary* input = findInput(facts.inputs, c.input);
    ASSERT_NE(input, nullptr) << c.model << " has no input " << c.input;

    EXPECT_EQ(textOrNone(input->strings(), "type"), c.type);
    EXPECT_EQ(textOrNone(input->strings(), "use"), c.use);
    // A null default in the table means that the input must have no default. It is replaced before
    // the comparison, since a std::string must not be compared with a null pointer.
    EXPECT_EQ(textOrNone(input->strings(), "default"), c.defaultValue ? c.defaultValue : "<none>");
    // The table gives no label, so its presence is all that is checked.
    EXPECT_NE(textOrNone(input->strings(), "label"), "<none>");
    EXPECT_EQ(entityTypes(*input), c.entityTypes);
    expectBound(*input, "min", c.min);
    expectBound(*input, "max", c.max);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ModelInputMetadata,
                         testing::ValuesIn(ModelInputCases::modelInputs()), TestUtils::CaseName());

// The models of the table, in its order.
std::vector<std::string> tableModels()
{
    std::vector<std::string> result;
    for (const ModelInput& row : ModelInputCases::modelInputs())
    {
        // Rows of one model are reduced to one entry, because the names below become test names
        // and GoogleTest requires those to be unique within a suite.
        if (std::find(result.begin(), result.end(), row.model) == result.end())
            result.push_back(row.model);
    }
    return result;
}

class ModelMetadata : public testing::TestWithParam<std::string>
{
};

// Covers the other direction from the test above: that one finds each row of the table in a
// factory, this one fails if a factory describes an input that the table lacks.
TEST_P(ModelMetadata, HasTheTablesInputsOnlyAndNamesItsModel)
{
    const std::string& model = GetParam();
    const ModelFacts facts = describe(model);
    ASSERT_TRUE(facts.found);
    EXPECT_EQ(facts.entityModel, model);

    // Multisets ignore the order of the inputs but keep count, so an input described twice fails
    // where a plain set would hide it.
    std::multiset<std::string> described;
    for (size_t i = 0; i < facts.inputs.size(); ++i)
        described.insert(facts.inputs[i].get("name"));
    std::multiset<std::string> expected;
    for (const ModelInput& row : ModelInputCases::modelInputs())
    {
        if (row.model == model)
            expected.insert(row.input);
    }
    EXPECT_EQ(described, expected);

    // The environment's factory is all static and describes its inputs only.
    if (model == renderer::EnvironmentFactory::get_model())
        return;
    EXPECT_EQ(textOrNone(facts.model.strings(), "name"), model);
    EXPECT_NE(textOrNone(facts.model.strings(), "label"), "<none>");
    // The point light and the EDF shader are their families' default models.
    const bool isDefault = model == "point_light" || model == "edf_environment_shader";
    EXPECT_EQ(textOrNone(facts.model.strings(), "default_model"), isDefault ? "true" : "<none>");
}

// The model's name serves as the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllModels, ModelMetadata, testing::ValuesIn(tableModels()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return info.param; });

// --- The entities ------------------------------------------------------------------------------

TEST(Light, KeepsItsParametersAndAStaticTransformThatStartsAsTheIdentity)
{
    renderer::ParamArray params;
    params.insert("intensity", "light_intensity").insert("importance_multiplier", "2.5");
    foundation::auto_release_ptr<renderer::Light> light =
        renderer::SpotLightFactory().create("key", params);
    EXPECT_STREQ(light->get_name(), "key");
    EXPECT_STREQ(light->get_model(), "spot_light");
    EXPECT_EQ(light->get_parameters(), params);
    // The class uid is that of the light family, not one of the spot light's own.
    EXPECT_EQ(light->get_class_uid(), renderer::Light::get_class_uid());
    EXPECT_EQ(light->get_transform(), foundation::Transformd::identity());
    EXPECT_EQ(light->get_uncached_importance_multiplier(), 2.5f);

    foundation::Matrix4d moved = foundation::Matrix4d::make_identity();
    // The two matrices must be each other's inverse. Each differs from the identity in element 3
    // alone, by 5 in one and by -5 in the other, so their product is the identity again.
    moved[3] = 5.0;
    foundation::Matrix4d back = foundation::Matrix4d::make_identity();
    back[3] = -5.0;
    light->set_transform(foundation::Transformd(moved, back));
    EXPECT_EQ(light->get_transform(), foundation::Transformd(moved, back));

    // Unset, the multiplier is appleseed's default.
    EXPECT_EQ(renderer::PointLightFactory()
                  .create("fill", renderer::ParamArray())
                  ->get_uncached_importance_multiplier(),
              1.0f);
}

TEST(EnvironmentEDF, CastsShadowsUnlessToldNotToAndStartsWithoutTransform)
{
    const renderer::HosekEnvironmentEDFFactory factory;
    foundation::auto_release_ptr<renderer::EnvironmentEDF> sky =
        factory.create("sky", renderer::ParamArray().insert("sun_theta", "30"));
    EXPECT_STREQ(sky->get_name(), "sky");
    EXPECT_STREQ(sky->get_parameters().get("sun_theta"), "30");
    EXPECT_EQ(sky->get_class_uid(), renderer::EnvironmentEDF::get_class_uid());
    // Unlike a light, which starts with an identity transform, the environment EDF starts with an
    // empty sequence.
    EXPECT_TRUE(sky->transform_sequence().empty());
    // Compares the whole value and not one bit, so any further flag set by default would fail too.
    EXPECT_EQ(sky->get_flags(), renderer::EnvironmentEDF::CastShadows);
    EXPECT_EQ(
        factory.create("sky", renderer::ParamArray().insert("cast_shadows", "false"))->get_flags(),
        0);
}

TEST(EnvironmentShader, KeepsItsParameters)
{
    // No environment EDF called "sky" exists in this test. Creating the shader succeeds all the
    // same, as the name is kept as a parameter and need not refer to anything yet.
    foundation::auto_release_ptr<renderer::EnvironmentShader> shader =
        renderer::EDFEnvironmentShaderFactory().create(
            "sky_shader", renderer::ParamArray().insert("environment_edf", "sky"));
    EXPECT_STREQ(shader->get_name(), "sky_shader");
    EXPECT_STREQ(shader->get_model(), "edf_environment_shader");
    EXPECT_STREQ(shader->get_parameters().get("environment_edf"), "sky");
    EXPECT_EQ(shader->get_class_uid(), renderer::EnvironmentShader::get_class_uid());
}

TEST(DictionaryArray, HoldsCopiesOfDictionariesInOrder)
{
    foundation::DictionaryArray array;
    EXPECT_TRUE(array.empty());
    foundation::Dictionary first;
    first.insert("name", "a").insert("child", foundation::Dictionary().insert("value", "1"));
    array.push_back(first);
    array.push_back(foundation::Dictionary().insert("name", "b"));
    // Inserting under an existing key replaces its value. The array must still hold "a"
    // afterwards, which shows that push_back() took a copy.
    first.insert("name", "changed");

    ASSERT_EQ(array.size(), 2u);
    EXPECT_STREQ(array[0].get("name"), "a");
    EXPECT_STREQ(array[0].dictionaries().get("child").get("value"), "1");
    EXPECT_STREQ(array[1].get("name"), "b");
    const foundation::DictionaryArray copy = array;
    EXPECT_EQ(copy, array);
    // Changes the original after the copy was made: were the storage shared, both would change and
    // still compare equal.
    array[1].insert("name", "c");
    EXPECT_NE(copy, array);
}

} // namespace
