#include "VornAppleseed/ColorAlgo.h"

#include "TestUtils.h"

#include "Vorn/Exception.h"

#include "foundation/utility/uid.h"

#include "renderer/api/color.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <Imath/ImathColor.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using VornAppleseed::ColorAlgo::createColorEntity;

namespace
{

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(const float value)
{
    std::uint32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

renderer::ParamArray linearRgb()
{
    renderer::ParamArray params;
    params.insert("color_space", "linear_rgb");
    return params;
}

struct GreyCase
{
    const char* name;
    float value;
    const char* text;
};

const GreyCase kGreyCases[] = {
    {"half", 0.5f, "0.5"},
    {"one", 1.0f, "1"},
    {"zero", 0.0f, "0"},
    {"negative zero keeps its sign", -0.0f, "-0"},
    {"0.18 shows the nine digits of its float", 0.18f, "0.180000007"},
    {"small values take an exponent", 1e-10f, "1.00000001e-10"},
    {"large values take an exponent", 3.0e38f, "3.00000001e+38"},
    {"positive infinity", kInf, "inf"},
    {"negative infinity", -kInf, "-inf"},
};

TEST(ColorAlgo, GreyBecomesItsNumberTextAndNoEntity)
{
    for (const GreyCase& c : kGreyCases)
    {
        SCOPED_TRACE(c.name);
        renderer::ColorContainer colours;
        const auto result = createColorEntity(colours, Imath::Color3<float>(c.value), "grey");
        EXPECT_EQ(result.first, c.text);
        EXPECT_EQ(result.second, nullptr);
        EXPECT_TRUE(colours.empty());
    }
}

struct ColourCase
{
    const char* name;
    Imath::Color3<float> colour;
};

const ColourCase kColourCases[] = {
    {"pure red", {1.0f, 0.0f, 0.0f}},
    {"blue a little off grey", {0.5f, 0.5f, 0.51f}},
    {"green a little off grey", {0.5f, 0.51f, 0.5f}},
    {"blue one float step off grey", {0.5f, 0.5f, std::nextafter(0.5f, 1.0f)}},
    {"NaN in every channel", {kNaN, kNaN, kNaN}},
    {"NaN in red only", {kNaN, 0.5f, 0.5f}},
    {"NaN in blue only", {0.5f, 0.5f, kNaN}},
    {"infinities of both signs", {kInf, kInf, -kInf}},
};

TEST(ColorAlgo, OtherColoursBecomeLinearRgbEntitiesWithTheirExactValues)
{
    for (const ColourCase& c : kColourCases)
    {
        SCOPED_TRACE(c.name);
        renderer::ColorContainer colours;
        const auto result = createColorEntity(colours, c.colour, "paint");
        EXPECT_EQ(result.first, "paint");
        ASSERT_EQ(colours.size(), 1u);
        ASSERT_EQ(result.second, colours.get_by_name("paint"));
        EXPECT_STREQ(result.second->get_name(), "paint");
        EXPECT_EQ(result.second->get_parameters(), linearRgb());

        const renderer::ColorValueArray& values = result.second->get_values();
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(bits(values[0]), bits(c.colour.x));
        EXPECT_EQ(bits(values[1]), bits(c.colour.y));
        EXPECT_EQ(bits(values[2]), bits(c.colour.z));
    }
}

TEST(ColorAlgo, RepeatedNameGetsANumberedEntityOfItsOwn)
{
    renderer::ColorContainer colours;
    const Imath::Color3<float> red(1.0f, 0.0f, 0.0f);
    const Imath::Color3<float> darkRed(0.5f, 0.0f, 0.0f);

    const auto first = createColorEntity(colours, red, "red");
    const auto second = createColorEntity(colours, darkRed, "red");
    EXPECT_EQ(first.first, "red");
    EXPECT_EQ(second.first, "red_2");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.get_by_name("red"), first.second);
    EXPECT_EQ(colours.get_by_name("red_2"), second.second);
    EXPECT_EQ(first.second->get_values()[0], 1.0f);
    EXPECT_EQ(second.second->get_values()[0], 0.5f);
}

// A name holding a NUL would reach appleseed cut short; it is refused whether or not the colour
// would have become an entity, and before anything is made (each entity draws a unique id).
TEST(ColorAlgo, RefusesANameHoldingANul)
{
    using namespace std::string_literals;
    for (const Imath::Color3<float>& colour :
         {Imath::Color3<float>(1.0f, 0.0f, 0.0f), Imath::Color3<float>(0.5f)})
    {
        SCOPED_TRACE(colour.x == colour.y ? "grey" : "red");
        renderer::ColorContainer colours;
        const foundation::UniqueID firstId = foundation::new_guid();
        EXPECT_EQ(TestUtils::exceptionText([&] { createColorEntity(colours, colour, "pa\0int"s); }),
                  "Colour name \"pa\\0int\" contains a NUL character.");
        EXPECT_TRUE(colours.empty());
        EXPECT_EQ(foundation::new_guid(), firstId + 1);
    }
}

} // namespace
