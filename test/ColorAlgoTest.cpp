/*
 * Checks the two outcomes of createColorEntity and its handling of names. A colour with three
 * equal channels comes back as number text with a null entity and leaves the container empty. Any
 * other colour becomes an entity in the container, and the returned text is the name it was stored
 * under, which gains a number when the name is taken. A name with an embedded NUL is refused
 * before either path has any effect.
 */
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

// Compares floats by representation: NaN never equals itself, and 0 equals -0, so a plain
// comparison would fail on the first and miss a lost sign on the second.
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

using TestUtils::operator<<;

struct GreyCase
{
    const char* name;
    float value;
    // Nine significant digits with trailing zeros dropped, enough to tell any two floats apart:
    // 0.18f gives "0.180000007" while 0.5f stays "0.5".
    const char* text;
};

// The infinities belong here because an infinity equals itself; NaN does not, so its rows are in
// kColourCases.
const GreyCase kGreyCases[] = {
    {"Half", 0.5f, "0.5"},
    {"One", 1.0f, "1"},
    {"Zero", 0.0f, "0"},
    {"NegativeZeroKeepsItsSign", -0.0f, "-0"},
    {"PointEighteenShowsTheNineDigitsOfItsFloat", 0.18f, "0.180000007"},
    {"SmallValuesTakeAnExponent", 1e-10f, "1.00000001e-10"},
    {"LargeValuesTakeAnExponent", 3.0e38f, "3.00000001e+38"},
    {"PositiveInfinity", kInf, "inf"},
    {"NegativeInfinity", -kInf, "-inf"},
};

class ColorAlgoGrey : public testing::TestWithParam<GreyCase>
{
};

TEST_P(ColorAlgoGrey, BecomesItsNumberTextAndNoEntity)
{
    const GreyCase& c = GetParam();
    renderer::ColorContainer colours;
    const auto result = createColorEntity(colours, Imath::Color3<float>(c.value), "grey");
    // The text stands for the colour itself; the name passed in, "grey", is not used.
    EXPECT_EQ(result.first, c.text);
    EXPECT_EQ(result.second, nullptr);
    EXPECT_TRUE(colours.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorAlgoGrey, testing::ValuesIn(kGreyCases),
                         TestUtils::CaseName());

struct ColourCase
{
    const char* name;
    Imath::Color3<float> colour;
};

// Blue and green each differ alone in some row, so a test for grey that skipped a channel would be
// caught. The nextafter row differs by the smallest step above 0.5, which rules out any tolerance.
const ColourCase kColourCases[] = {
    {"PureRed", {1.0f, 0.0f, 0.0f}},
    {"BlueALittleOffGrey", {0.5f, 0.5f, 0.51f}},
    {"GreenALittleOffGrey", {0.5f, 0.51f, 0.5f}},
    {"BlueOneFloatStepOffGrey", {0.5f, 0.5f, std::nextafter(0.5f, 1.0f)}},
    {"NaNInEveryChannel", {kNaN, kNaN, kNaN}},
    {"NaNInRedOnly", {kNaN, 0.5f, 0.5f}},
    {"NaNInBlueOnly", {0.5f, 0.5f, kNaN}},
    {"InfinitiesOfBothSigns", {kInf, kInf, -kInf}},
};

class ColorAlgoColour : public testing::TestWithParam<ColourCase>
{
};

TEST_P(ColorAlgoColour, BecomesALinearRgbEntityWithItsExactValues)
{
    const ColourCase& c = GetParam();
    renderer::ColorContainer colours;
    const auto result = createColorEntity(colours, c.colour, "paint");
    EXPECT_EQ(result.first, "paint");
    ASSERT_EQ(colours.size(), 1u);
    // The returned pointer is the container's own entity, not a copy, so it is valid only while
    // the container keeps it.
    ASSERT_EQ(result.second, colours.get_by_name("paint"));
    EXPECT_STREQ(result.second->get_name(), "paint");
    EXPECT_EQ(result.second->get_parameters(), linearRgb());

    const renderer::ColorValueArray& values = result.second->get_values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(bits(values[0]), bits(c.colour.x));
    EXPECT_EQ(bits(values[1]), bits(c.colour.y));
    EXPECT_EQ(bits(values[2]), bits(c.colour.z));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorAlgoColour, testing::ValuesIn(kColourCases),
                         TestUtils::CaseName());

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
    // Looked up after both calls, to show that adding the second entity neither replaced nor
    // renamed the first.
    EXPECT_EQ(colours.get_by_name("red"), first.second);
    EXPECT_EQ(colours.get_by_name("red_2"), second.second);
    EXPECT_EQ(first.second->get_values()[0], 1.0f);
    EXPECT_EQ(second.second->get_values()[0], 0.5f);
}

// A name holding a NUL would reach appleseed cut short; it is refused whether or not the colour
// would have become an entity, and before anything is made (each entity draws a unique id).
const ColourCase kNulNameCases[] = {
    {"Red", {1.0f, 0.0f, 0.0f}},
    {"Grey", Imath::Color3<float>(0.5f)},
};

class ColorAlgoNulName : public testing::TestWithParam<ColourCase>
{
};

TEST_P(ColorAlgoNulName, IsRefused)
{
    using namespace std::string_literals;
    renderer::ColorContainer colours;
    // Ids are handed out one after another, so drawing one before and one after shows whether the
    // refused call used any in between.
    const foundation::UniqueID firstId = foundation::new_guid();
    // The s suffix keeps all seven characters of the name; a plain C string would end at "pa" and
    // the NUL would never reach the function.
    EXPECT_EQ(TestUtils::exceptionText(
                  [&] { createColorEntity(colours, GetParam().colour, "pa\0int"s); }),
              "Colour name \"pa\\0int\" contains a NUL character.");
    EXPECT_TRUE(colours.empty());
    EXPECT_EQ(foundation::new_guid(), firstId + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorAlgoNulName, testing::ValuesIn(kNulNameCases),
                         TestUtils::CaseName());

} // namespace
