// Light and environment shaders to appleseed: what every input of every model takes, what each
// kind of value gives, the warnings and the refusals, through both entry points (LightAlgo for
// lights, EnvironmentAlgo for environment EDFs); then what only lights do. What only environments
// do is in EnvironmentAlgoTest.cpp.

#include "ModelInputCases.h"
#include "ModelInputTestUtils.h"
#include "RefusalCases.h"
#include "TestUtils.h"

#include "VornAppleseed/LightAlgo.h"

#include "Vorn/TypedData.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "renderer/api/color.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/light.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using ModelInputCases::Family;
using ModelInputCases::ModelInput;
using ModelInputTestUtils::Conversion;
using ModelInputTestUtils::makeShader;
using ModelInputTestUtils::shaderType;
using Strings = std::vector<std::string>;

const char* const NoException = "<no exception>";

// The word each family's messages start with.
std::string what(Family family)
{
    return family == Family::Light ? "Light" : "Environment";
}

bool takesColours(const ModelInput& row)
{
    return std::strstr(row.entityTypes, "color") != nullptr;
}

bool isColour(const ModelInput& row)
{
    return std::strcmp(row.type, "colormap") == 0 || std::strcmp(row.type, "color") == 0;
}

// The kinds of value an input takes, as the headers list them.
std::string takes(const ModelInput& row)
{
    const std::string type = row.type;
    if (type == "numeric")
        return "a number (FloatData, DoubleData or IntData)";
    if (type == "boolean")
        return "a boolean (BoolData)";
    if (type == "entity")
        return "an entity name (StringData)";
    if (type == "text")
        return "a number or a text (FloatData, DoubleData, IntData or StringData)";
    if (takesColours(row))
        return "a number, a colour or an entity name (FloatData, DoubleData, IntData, "
               "Color3fData or StringData)";
    if (row.family == Family::EnvironmentEDF)
        return "a number or an image file name (FloatData, DoubleData, IntData or StringData)";
    return "a number or an entity name (FloatData, DoubleData, IntData or StringData)";
}

std::vector<ModelInput> convertedInputs()
{
    std::vector<ModelInput> result = ModelInputCases::modelInputs(Family::Light);
    for (const ModelInput& row : ModelInputCases::modelInputs(Family::EnvironmentEDF))
        result.push_back(row);
    return result;
}

// --- Every input of every model ----------------------------------------------------------------

class EveryModelInput : public testing::TestWithParam<ModelInput>
{
};

// A value of the input's own kind, and what it becomes: numbers and booleans their text, names
// and texts themselves, colours a colour entity named after the entity and the input, and an
// environment's image file a texture instance of that name.
TEST_P(EveryModelInput, TakesAValueOfItsKind)
{
    const ModelInput& row = GetParam();
    const std::string entityInput = std::string("key_") + row.input;
    Vorn::DataPtr value;
    std::string text;
    const std::string type = row.type;
    if (type == "numeric")
    {
        value = new Vorn::FloatData(0.25f);
        text = "0.25";
    }
    else if (type == "boolean")
    {
        value = new Vorn::BoolData(false);
        text = "false";
    }
    else if (isColour(row) && takesColours(row))
    {
        value = new Vorn::Color3fData(Imath::Color3f(1.0f, 0.5f, 0.25f));
        text = entityInput;
    }
    else if (isColour(row) && row.family == Family::EnvironmentEDF)
    {
        value = new Vorn::StringData("maps/sky.exr");
        text = entityInput + "_instance";
    }
    else
    {
        value = new Vorn::StringData("bound_entity");
        text = "bound_entity";
    }

    const Conversion converted(row.family,
                               makeShader(row.model, shaderType(row.family), {{row.input, value}}));
    EXPECT_EQ(converted.thrown, NoException);
    EXPECT_EQ(converted.messages, Strings());
    ASSERT_NE(converted.entity, nullptr);
    EXPECT_STREQ(converted.entity->get_name(), "key");
    EXPECT_EQ(converted.params(), Strings{std::string(row.input) + "=" + text});

    const bool colour = isColour(row) && takesColours(row);
    ASSERT_EQ(converted.colours().size(), colour ? 1u : 0u);
    if (colour)
    {
        const renderer::ColorEntity* entity = converted.colours().get_by_name(text.c_str());
        ASSERT_NE(entity, nullptr);
        const float rgb[] = {1.0f, 0.5f, 0.25f};
        EXPECT_EQ(entity->get_values(), renderer::ColorValueArray(3, rgb));
        EXPECT_STREQ(entity->get_parameters().get("color_space"), "linear_rgb");
    }
    const bool map = isColour(row) && !takesColours(row) && row.family == Family::EnvironmentEDF;
    ASSERT_EQ(converted.scene().textures().size(), map ? 1u : 0u);
    if (map)
    {
        const renderer::Texture* texture =
            converted.scene().textures().get_by_name(entityInput.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->get_parameters().get("filename"), "maps/sky.exr");
        const renderer::TextureInstance* instance =
            converted.scene().texture_instances().get_by_name(text.c_str());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->get_texture_name(), entityInput);
    }
}

// No input takes a vector.
TEST_P(EveryModelInput, LeavesAValueOfAnotherKindToItsDefault)
{
    const ModelInput& row = GetParam();
    const Conversion converted(
        row.family, makeShader(row.model, shaderType(row.family),
                               {{row.input, new Vorn::V3fData(Imath::V3f(1.0f, 2.0f, 3.0f))}}));
    EXPECT_EQ(converted.thrown, NoException);
    const std::string context =
        row.family == Family::Light ? "LightAlgo::convert" : "EnvironmentAlgo::convert";
    EXPECT_EQ(converted.messages, Strings{"WARNING : " + context + " : " + what(row.family) +
                                          " \"key\" input \"" + row.input + "\" takes " +
                                          takes(row) + ", not V3fData: left to its default."});
    EXPECT_EQ(converted.params(), Strings());
    EXPECT_TRUE(converted.colours().empty());
}

INSTANTIATE_TEST_SUITE_P(AllModels, EveryModelInput, testing::ValuesIn(convertedInputs()),
                         TestUtils::CaseName());

class EveryModel : public testing::TestWithParam<ModelInput>
{
};

// One row per model: the first input of each.
std::vector<ModelInput> firstInputs()
{
    std::vector<ModelInput> result;
    for (const ModelInput& row : convertedInputs())
    {
        if (result.empty() || std::strcmp(result.back().model, row.model) != 0)
            result.push_back(row);
    }
    return result;
}

TEST_P(EveryModel, ConvertsWithoutParametersToItsModel)
{
    const ModelInput& row = GetParam();
    const Conversion converted(row.family, makeShader(row.model, shaderType(row.family)));
    EXPECT_EQ(converted.thrown, NoException);
    EXPECT_EQ(converted.messages, Strings());
    EXPECT_EQ(converted.params(), Strings());
    if (row.family == Family::Light)
    {
        ASSERT_NE(converted.light(), nullptr);
        EXPECT_STREQ(converted.light()->get_model(), row.model);
    }
    else
    {
        ASSERT_NE(converted.edf, nullptr);
        EXPECT_STREQ(converted.edf->get_model(), row.model);
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, EveryModel, testing::ValuesIn(firstInputs()),
                         [](const testing::TestParamInfo<ModelInput>& info)
                         { return std::string(info.param.model); });

// --- Each kind of value ------------------------------------------------------------------------

struct ValueCase
{
    const char* name;
    Family family;
    const char* model;
    const char* input;
    Vorn::DataPtr value;
    // The entity's parameters, and the names of the colour entities made.
    Strings params;
    Strings colours = {};
    // The warning's "takes ..., not <type>" part, or null for none.
    const char* warning = nullptr;
};

using TestUtils::operator<<;

std::vector<ValueCase> valueCases()
{
    const Family light = Family::Light;
    const Family edf = Family::EnvironmentEDF;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        // A colour input.
        {"ColourInputFloat",
         light,
         "point_light",
         "intensity",
         new Vorn::FloatData(0.1f),
         {"intensity=0.1"}},
        {"ColourInputDoubleSixDigits",
         light,
         "point_light",
         "intensity",
         new Vorn::DoubleData(1234567.0),
         {"intensity=1.23457e+06"}},
        {"ColourInputInt",
         light,
         "point_light",
         "intensity",
         new Vorn::IntData(-3),
         {"intensity=-3"}},
        {"ColourInputEntityNameAsItIs",
         light,
         "point_light",
         "intensity",
         new Vorn::StringData("warm white 100%"),
         {"intensity=warm white 100%"}},
        {"ColourInputGreyIsItsNumber",
         light,
         "point_light",
         "intensity",
         new Vorn::Color3fData(Imath::Color3f(0.18f)),
         {"intensity=0.180000007"}},
        {"ColourInputColourIsAnEntity",
         light,
         "point_light",
         "intensity",
         new Vorn::Color3fData(Imath::Color3f(1.0f, 0.9f, 0.8f)),
         {"intensity=key_intensity"},
         {"key_intensity"}},
        {"ColourInputNaNNumber",
         light,
         "point_light",
         "intensity",
         new Vorn::FloatData(nan),
         {"intensity=nan"}},
        {"ColourInputBool",
         light,
         "point_light",
         "intensity",
         new Vorn::BoolData(true),
         {},
         {},
         "BoolData"},
        {"ColourInputNull", light, "point_light", "intensity", nullptr, {}, {}, "a null value"},
        {"ColourInputColourArray",
         light,
         "point_light",
         "intensity",
         new Vorn::Color3fVectorData(std::vector<Imath::Color3f>(1)),
         {},
         {},
         "Color3fVectorData"},
        // An input that takes texture instances only: no colours, grey or not.
        {"GoboMultiplierName",
         light,
         "spot_light",
         "intensity_multiplier",
         new Vorn::StringData("gobo_instance"),
         {"intensity_multiplier=gobo_instance"}},
        {"GoboMultiplierNumber",
         light,
         "spot_light",
         "intensity_multiplier",
         new Vorn::IntData(2),
         {"intensity_multiplier=2"}},
        {"GoboMultiplierGrey",
         light,
         "spot_light",
         "intensity_multiplier",
         new Vorn::Color3fData(Imath::Color3f(2.0f)),
         {},
         {},
         "Color3fData"},
        // A number input.
        {"NumberInt", light, "point_light", "exposure", new Vorn::IntData(2), {"exposure=2"}},
        {"NumberDouble",
         light,
         "point_light",
         "exposure",
         new Vorn::DoubleData(-0.5),
         {"exposure=-0.5"}},
        {"NumberSmallFloat",
         light,
         "point_light",
         "exposure",
         new Vorn::FloatData(1e-7f),
         {"exposure=1e-07"}},
        {"NumberString",
         light,
         "point_light",
         "exposure",
         new Vorn::StringData("1"),
         {},
         {},
         "StringData"},
        {"NumberBool",
         light,
         "point_light",
         "exposure",
         new Vorn::BoolData(false),
         {},
         {},
         "BoolData"},
        {"NumberColour",
         light,
         "point_light",
         "exposure",
         new Vorn::Color3fData(Imath::Color3f(1.0f)),
         {},
         {},
         "Color3fData"},
        // A boolean input.
        {"BooleanTrue",
         light,
         "point_light",
         "cast_shadows",
         new Vorn::BoolData(true),
         {"cast_shadows=true"}},
        {"BooleanFalse",
         light,
         "point_light",
         "cast_shadows",
         new Vorn::BoolData(false),
         {"cast_shadows=false"}},
        {"BooleanInt",
         light,
         "point_light",
         "cast_shadows",
         new Vorn::IntData(0),
         {},
         {},
         "IntData"},
        {"BooleanString",
         light,
         "point_light",
         "cast_shadows",
         new Vorn::StringData("false"),
         {},
         {},
         "StringData"},
        // An entity input.
        {"EntityName",
         light,
         "sun_light",
         "environment_edf",
         new Vorn::StringData("sky"),
         {"environment_edf=sky"}},
        {"EntityNumber",
         light,
         "sun_light",
         "environment_edf",
         new Vorn::FloatData(1.0f),
         {},
         {},
         "FloatData"},
        // A text input.
        {"TextNumber",
         edf,
         "hosek_environment_edf",
         "horizon_shift",
         new Vorn::FloatData(0.5f),
         {"horizon_shift=0.5"}},
        {"TextString",
         edf,
         "hosek_environment_edf",
         "horizon_shift",
         new Vorn::StringData("-2"),
         {"horizon_shift=-2"}},
        {"TextBool",
         edf,
         "hosek_environment_edf",
         "horizon_shift",
         new Vorn::BoolData(true),
         {},
         {},
         "BoolData"},
        // An environment's map: a number as it is, a string an image file, no colour.
        {"MapNumber",
         edf,
         "latlong_map_environment_edf",
         "radiance",
         new Vorn::FloatData(2.0f),
         {"radiance=2"}},
        {"MapColour",
         edf,
         "latlong_map_environment_edf",
         "radiance",
         new Vorn::Color3fData(Imath::Color3f(1.0f, 0.0f, 0.0f)),
         {},
         {},
         "Color3fData"},
        // An input that takes colours and texture instances reads a string as an entity's name.
        {"ColourOrMapName",
         edf,
         "mirrorball_map_environment_edf",
         "radiance",
         new Vorn::StringData("probe_instance"),
         {"radiance=probe_instance"}},
        {"EnvironmentColourIsAnEntityInTheScene",
         edf,
         "gradient_environment_edf",
         "zenith_radiance",
         new Vorn::Color3fData(Imath::Color3f(0.2f, 0.4f, 0.8f)),
         {"zenith_radiance=key_zenith_radiance"},
         {"key_zenith_radiance"}},
        {"EnvironmentColourInputBool",
         edf,
         "gradient_environment_edf",
         "zenith_radiance",
         new Vorn::BoolData(true),
         {},
         {},
         "BoolData"},
    };
}

class ValueKinds : public testing::TestWithParam<ValueCase>
{
};

TEST_P(ValueKinds, GiveTheirTextOrAWarning)
{
    const ValueCase& c = GetParam();
    const Conversion converted(c.family,
                               makeShader(c.model, shaderType(c.family), {{c.input, c.value}}));
    EXPECT_EQ(converted.thrown, NoException);
    EXPECT_EQ(converted.params(), c.params);
    Strings colours;
    for (const renderer::ColorEntity& colour : converted.colours())
        colours.push_back(colour.get_name());
    EXPECT_EQ(colours, c.colours);
    if (!c.warning)
    {
        EXPECT_EQ(converted.messages, Strings());
        return;
    }
    ASSERT_EQ(converted.messages.size(), 1u);
    const std::string& message = converted.messages[0];
    const std::string end = std::string(", not ") + c.warning + ": left to its default.";
    EXPECT_EQ(
        message.substr(0, message.find(" takes ")),
        "WARNING : " + std::string(c.family == Family::Light ? "LightAlgo" : "EnvironmentAlgo") +
            "::convert : " + what(c.family) + " \"key\" input \"" + c.input + "\"");
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueKinds, testing::ValuesIn(valueCases()), TestUtils::CaseName());

// --- Warnings ----------------------------------------------------------------------------------

TEST(ModelInputWarnings, NameEachParameterLeftOutInTheParametersOrderAndKeepTheRest)
{
    using namespace std::string_literals;
    const Conversion converted(Family::Light,
                               makeShader("point_light", "light",
                                          {{"radius", new Vorn::FloatData(1.0f)},
                                           {"inner_angle", new Vorn::FloatData(20.0f)},
                                           {"exposure", new Vorn::FloatData(1.0f)},
                                           {"ra\0dius"s, new Vorn::FloatData(1.0f)},
                                           {"intensity", new Vorn::BoolData(true)}}));
    EXPECT_EQ(converted.thrown, NoException);
    EXPECT_EQ(converted.messages,
              (Strings{"WARNING : LightAlgo::convert : Light \"key\" of model point_light has no "
                       "input \"inner_angle\": ignored.",
                       "WARNING : LightAlgo::convert : Light \"key\" input \"intensity\" takes a "
                       "number, a colour or an entity name (FloatData, DoubleData, IntData, "
                       "Color3fData or StringData), not BoolData: left to its default.",
                       "WARNING : LightAlgo::convert : Light \"key\" of model point_light has no "
                       "input \"ra\\0dius\": ignored.",
                       "WARNING : LightAlgo::convert : Light \"key\" of model point_light has no "
                       "input \"radius\": ignored."}));
    EXPECT_EQ(converted.params(), Strings{"exposure=1"});
}

TEST(ModelInputWarnings, OfAnEnvironmentNameItsModel)
{
    const Conversion converted(Family::EnvironmentEDF,
                               makeShader("preetham_environment_edf", "environment",
                                          {{"ground_albedo", new Vorn::FloatData(0.3f)}}),
                               "sky");
    EXPECT_EQ(converted.messages,
              Strings{"WARNING : EnvironmentAlgo::convert : Environment \"sky\" of model "
                      "preetham_environment_edf has no input \"ground_albedo\": ignored."});
    EXPECT_EQ(converted.params(), Strings());
}

// --- Refusals ----------------------------------------------------------------------------------

class ModelInputRefusals : public testing::TestWithParam<RefusalCases::ModelRefusal>
{
};

TEST_P(ModelInputRefusals, ThrowBeforeAnythingIsMadeOrWarned)
{
    const RefusalCases::ModelRefusal& c = GetParam();
    const Conversion converted(c.family, c.shader, c.entityName);
    EXPECT_EQ(converted.thrown, c.message);
    EXPECT_EQ(converted.messages, Strings());
    EXPECT_EQ(converted.entity, nullptr);
    EXPECT_TRUE(converted.colours().empty());
    const renderer::Scene& scene = converted.scene();
    EXPECT_TRUE(scene.environment_edfs().empty());
    EXPECT_TRUE(scene.environment_shaders().empty());
    EXPECT_TRUE(scene.textures().empty());
    EXPECT_TRUE(scene.texture_instances().empty());
    EXPECT_EQ(scene.get_environment(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelInputRefusals,
                         testing::ValuesIn(RefusalCases::modelRefusals()), TestUtils::CaseName());

struct TypeCase
{
    const char* name;
    Family family;
    const char* type;
};

const TypeCase TypeCases[] = {
    {"Light", Family::Light, "light"},
    {"RendererPrefixedLight", Family::Light, "ai:light"},
    {"EmptyPrefixLight", Family::Light, ":light"},
    {"Environment", Family::EnvironmentEDF, "environment"},
    {"RendererPrefixedEnvironment", Family::EnvironmentEDF, "as:environment"},
};

class ModelInputShaderTypes : public testing::TestWithParam<TypeCase>
{
};

TEST_P(ModelInputShaderTypes, AreTaken)
{
    const TypeCase& c = GetParam();
    const Conversion converted(
        c.family,
        makeShader(c.family == Family::Light ? "directional_light" : "constant_environment_edf",
                   c.type));
    EXPECT_EQ(converted.thrown, NoException);
    EXPECT_NE(converted.entity, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelInputShaderTypes, testing::ValuesIn(TypeCases),
                         TestUtils::CaseName());

// --- What only lights do -----------------------------------------------------------------------

// The row-vector matrix of a turn of 90 degrees about +X (y to z, z to -y), then a move to
// (1, 2, 3): exact in single precision.
Imath::M44f turnedAndMoved()
{
    return Imath::M44f(1, 0, 0, 0,  //
                       0, 0, 1, 0,  //
                       0, -1, 0, 0, //
                       1, 2, 3, 1);
}

// The column-vector product m * (x, y, z, w).
Imath::V3f apply(const foundation::Matrix4d& m, double x, double y, double z, double w)
{
    return Imath::V3f(float(m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3) * w),
                      float(m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3) * w),
                      float(m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3) * w));
}

// appleseed's spot, directional and sun lights shine along -Z of their transform, and point and
// spot lights sit at its origin: turned and moved, the light sits at (1, 2, 3) and shines along
// +Y, where the turn takes -Z.
TEST(LightAlgo, TakesTheMatrixAsItsLightToWorldTransform)
{
    const Conversion converted(Family::Light, makeShader("spot_light", "light"), "key",
                               turnedAndMoved());
    ASSERT_NE(converted.light(), nullptr);
    const foundation::Transformd& transform = converted.light()->get_transform();
    EXPECT_EQ(apply(transform.get_local_to_parent(), 0, 0, 0, 1), Imath::V3f(1, 2, 3));
    EXPECT_EQ(apply(transform.get_local_to_parent(), 0, 0, -1, 0), Imath::V3f(0, 1, 0));
    EXPECT_EQ(apply(transform.get_parent_to_local(), 1, 2, 3, 1), Imath::V3f(0, 0, 0));
    EXPECT_EQ(apply(transform.get_parent_to_local(), 0, 1, 0, 0), Imath::V3f(0, 0, -1));
}

TEST(LightAlgo, IdentityMatrixGivesTheIdentityTransform)
{
    const Conversion converted(Family::Light, makeShader("point_light", "light"));
    ASSERT_NE(converted.light(), nullptr);
    EXPECT_EQ(converted.light()->get_transform(), foundation::Transformd::identity());
}

TEST(LightAlgo, ColoursOfLightsOfOneNameGetEntitiesOfTheirOwn)
{
    renderer::ColorContainer colours;
    const VornScene::ShaderPtr warm =
        makeShader("max_spot_light", "light",
                   {{"intensity", new Vorn::Color3fData(Imath::Color3f(1.0f, 0.8f, 0.6f))}});
    foundation::auto_release_ptr<renderer::Light> first(
        VornAppleseed::LightAlgo::convert(warm.get(), "key", Imath::M44f(), colours));
    foundation::auto_release_ptr<renderer::Light> second(
        VornAppleseed::LightAlgo::convert(warm.get(), "key", Imath::M44f(), colours));
    EXPECT_STREQ(first->get_parameters().get("intensity"), "key_intensity");
    EXPECT_STREQ(second->get_parameters().get("intensity"), "key_intensity_2");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.get_by_name("key_intensity")->get_parent(), nullptr);
    EXPECT_NE(colours.get_by_name("key_intensity_2"), nullptr);
    // The shader is only read.
    EXPECT_EQ(warm->parameters().size(), 1u);
}

} // namespace
