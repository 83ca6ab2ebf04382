/*
 * Checks how a shader group turns parameter texts, a type keyword followed by values, into typed
 * parameters, and how it keeps layers and connections. The table-driven tests send each text
 * through parse(), which builds a group of one layer and hands back the value read along with the
 * logged messages. A larger test gives thousands of number tokens to a single layer and compares
 * the results with what a standard stream makes of the same tokens. The log capture has to exist
 * before add_shader() runs, because that call is where parameters are read and refusals logged.
 */
#include "appleseed/LogCapture.h"

#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include "CaseName.h"
#include "GlobalLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using renderer::ShaderGroup;

namespace
{

// Adds one layer holding a parameter "p" with `text`; returns the layer, the messages logged
// while it was added, and whether the parameter parsed.
struct Parsed
{
    bool m_accepted;
    std::string m_value;
    std::vector<std::string> m_log;
};

Parsed parse(const std::string& text)
{
    // Declared before the group, so it is in place when add_shader() logs and, as locals are
    // destroyed in reverse order, it outlives the group.
    appleseed_test::GlobalLogCapture log;
    auto_release_ptr<ShaderGroup> group = renderer::ShaderGroupFactory::create("group");
    renderer::ParamArray params;
    params.insert("p", text);
    group->add_shader("shader", "as_test", "layer", params);

    // A refused parameter leaves the layer in place and is merely absent from shader_params().
    // That is why the shader is used unchecked while the parameter may be null.
    const renderer::Shader* shader = group->shaders().get_by_index(0);
    const renderer::ShaderParam* param = shader->shader_params().get_by_name("p");
    return Parsed{param != nullptr, param ? param->get_value_as_string() : std::string(),
                  log.texts()};
}

using TestUtils::operator<<;

struct AcceptedCase
{
    const char* name;
    const char* text;
    // The text read back, in normal form, so it need not equal the input: "float 1.000" comes back
    // as "float 1".
    const char* value;
};

// An array writes a blank after each element, the last included, so "float[] 0.5" reads back as
// "float[] 0.5 ", while "point 1 2 3" gains none. A color of one value is spread over three
// channels. A string keeps its inner blanks and its quotes but loses the blanks around it.
const AcceptedCase accepted_cases[] = {
    {"Float", "float 0.5", "float 0.5"},
    {"FloatRenormalised", "float 1.000", "float 1"},
    {"FloatExponent", "float 1e-07", "float 1e-07"},
    {"FloatNegative", "float -2.5", "float -2.5"},
    {"Int", "int -2", "int -2"},
    {"IntPlusSign", "int +3", "int 3"},
    {"ColorOfThree", "color 1 0.5 0", "color 1 0.5 0"},
    {"ColorOfOne", "color 0.25", "color 0.25 0.25 0.25"},
    {"Normal", "normal 0 0 1", "normal 0 0 1"},
    {"Point", "point 1 2 3", "point 1 2 3"},
    {"Vector", "vector -1 0 0.5", "vector -1 0 0.5"},
    {"Matrix", "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
    {"FloatArray", "float[] 0 1 ", "float[] 0 1 "},
    {"FloatArrayOfOne", "float[] 0.5", "float[] 0.5 "},
    {"IntArray", "int[] 1 2 3 ", "int[] 1 2 3 "},
    {"ColorArray", "color[] 1 0 0 0 1 0 ", "color[] 1 0 0 0 1 0 "},
    {"NormalArray", "normal[] 0 0 1", "normal[] 0 0 1 "},
    {"PointArray", "point[] 1 2 3 4 5 6", "point[] 1 2 3 4 5 6 "},
    {"VectorArray", "vector[] 1 2 3", "vector[] 1 2 3 "},
    {"MatrixArray", "matrix[] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ",
     "matrix[] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "},
    {"ExtraBlanks", "  float \t 0.5  ", "float 0.5"},
    {"String", "string linear", "string linear"},
    {"StringWithSpaces", "string a b  c", "string a b  c"},
    {"StringTrimmed", "string   padded \t ", "string padded"},
    {"StringEmpty", "string ", "string "},
    {"StringKeywordOnly", "string", "string "},
    {"StringKeepsQuotes", "string \"quoted\"", "string \"quoted\""},
};

class ShaderGroupAccepted : public testing::TestWithParam<AcceptedCase>
{
};

} // namespace

TEST_P(ShaderGroupAccepted, AcceptsEveryKeywordWithItsCount)
{
    const AcceptedCase& c = GetParam();
    const Parsed parsed = parse(c.text);
    EXPECT_TRUE(parsed.m_accepted);
    EXPECT_EQ(parsed.m_value, c.value);
    // A correct value is not enough: a message logged beside it fails the case.
    EXPECT_TRUE(parsed.m_log.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderGroupAccepted, testing::ValuesIn(accepted_cases),
                         TestUtils::CaseName());

namespace
{

struct RefusedCase
{
    const char* name;
    const char* text;
    // Only the end of the message; the test puts the shader, layer and parameter names in front.
    const char* reason;
};

// The keyword must match whole and in case, so "float0.5" is one unknown type. Arrays need a
// positive multiple of the element's size: "color[] 1 0 0 1" has 4 values, which leaves 1 over
// after a group of 3. A bad value is quoted as the whole token, "0.5f" and not just the "f". No
// row combines a wrong count with a bad value, so the table does not settle which of the two is
// reported first.
const RefusedCase refused_cases[] = {
    {"Empty", "", "unknown type \"\""},
    {"UnknownKeyword", "double 0.5", "unknown type \"double\""},
    {"KeywordCase", "Float 0.5", "unknown type \"Float\""},
    {"KeywordGlued", "float0.5", "unknown type \"float0.5\""},
    {"Bool", "bool true", "unknown type \"bool\""},
    {"StringArray", "string[] a", "unknown type \"string[]\""},
    {"FloatWithoutValue", "float", "expected 1 value, got 0"},
    {"FloatOfTwo", "float 1 2", "expected 1 value, got 2"},
    {"IntOfTwo", "int 1 2", "expected 1 value, got 2"},
    {"ColorOfTwo", "color 1 0", "expected 1 or 3 values, got 2"},
    {"ColorOfFour", "color 1 0 0 1", "expected 1 or 3 values, got 4"},
    {"VectorOfOne", "vector 1", "expected 3 values, got 1"},
    {"NormalOfFour", "normal 0 0 1 0", "expected 3 values, got 4"},
    {"PointOfTwo", "point 1 2", "expected 3 values, got 2"},
    {"MatrixOfFifteen", "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0", "expected 16 values, got 15"},
    {"EmptyFloatArray", "float[] ", "expected at least 1 value, got 0"},
    {"EmptyIntArray", "int[]", "expected at least 1 value, got 0"},
    {"EmptyColorArray", "color[] ", "expected a positive multiple of 3 values, got 0"},
    {"PartialColorArray", "color[] 1 0 0 1", "expected a positive multiple of 3 values, got 4"},
    {"PartialMatrixArray", "matrix[] 1 0", "expected a positive multiple of 16 values, got 2"},
    {"BadFloat", "float abc", "invalid value \"abc\""},
    {"FloatWithSuffix", "float 0.5f", "invalid value \"0.5f\""},
    {"FloatWithComma", "color 1, 0, 0", "invalid value \"1,\""},
    {"Nan", "float nan", "invalid value \"nan\""},
    {"Infinity", "float inf", "invalid value \"inf\""},
    {"FractionalInt", "int 1.5", "invalid value \"1.5\""},
    {"IntExponent", "int 1e3", "invalid value \"1e3\""},
    {"IntOverflow", "int 3000000000", "invalid value \"3000000000\""},
    {"BadArrayElement", "int[] 1 x 3", "invalid value \"x\""},
};

class ShaderGroupRefused : public testing::TestWithParam<RefusedCase>
{
};

} // namespace

TEST_P(ShaderGroupRefused, RefusesBadTextsWithAnError)
{
    const RefusedCase& c = GetParam();
    const Parsed parsed = parse(c.text);
    EXPECT_FALSE(parsed.m_accepted);
    // The whole log is compared, so a second message fails the case just as a missing one does.
    const std::vector<std::string> expected = {
        "while defining shader \"as_test\" of layer \"layer\": parameter \"p\": " +
        std::string(c.reason)};
    EXPECT_EQ(parsed.m_log, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderGroupRefused, testing::ValuesIn(refused_cases),
                         TestUtils::CaseName());

namespace
{

// What a default-constructed stream makes of `token` read as a T and written back; false when it
// does not read all of it.
template <typename T>
bool streamNormalised(const std::string& token, std::string& text)
{
    std::istringstream in(token);
    T value;
    in >> value;
    // fail() catches texts that are no number or are out of range, peek() catches an unread rest:
    // reading "1.5" as an int stops at the point. fail() must be asked first, because a read that
    // reached the end has set eofbit, and peek() then sets failbit even though the number was
    // good.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    // Default formatting keeps six significant digits, so 3.40282347e38 is written as
    // "3.40282e+38".
    std::ostringstream out;
    out << value;
    text = out.str();
    return true;
}

// Number tokens of every shape: valid and broken syntax, every magnitude and digit count,
// overflow and underflow, texts longer than any number needs.
std::vector<std::string> numberTokens()
{
    // No token is marked valid or invalid here. The expectation comes from streamNormalised(), so
    // a token can be added without working out its result.
    std::vector<std::string> tokens = {"0",
                                       "-0",
                                       "+0",
                                       "00",
                                       "007",
                                       "+.5",
                                       "-.5",
                                       ".5",
                                       "5.",
                                       "0.",
                                       "1.e5",
                                       "1E5",
                                       "1e+05",
                                       "1e-05",
                                       "0e0",
                                       "1e",
                                       "1e+",
                                       "1e-",
                                       "e5",
                                       ".e5",
                                       ".",
                                       "+",
                                       "-",
                                       "+.",
                                       "-.",
                                       "--1",
                                       "+-1",
                                       "-+1",
                                       "1e5.3",
                                       "1.2.3",
                                       "1e5e5",
                                       "1ee5",
                                       "1,5",
                                       "1_0",
                                       "0x10",
                                       "0x1p3",
                                       "inf",
                                       "-inf",
                                       "nan",
                                       "infinity",
                                       "1f",
                                       "١",
                                       "3.40282347e38",
                                       "3.4028235e38",
                                       "3.40282357e38",
                                       "3.4028236e38",
                                       "1e39",
                                       "-1e39",
                                       "1e400",
                                       "1.17549435e-38",
                                       "1e-40",
                                       "1.4e-45",
                                       "7e-46",
                                       "1e-46",
                                       "1e-50",
                                       "1e-400",
                                       "-1e-400",
                                       "2147483647",
                                       "2147483648",
                                       "-2147483648",
                                       "-2147483649",
                                       "+2147483647",
                                       "99999999999999999999",
                                       "-99999999999999999999",
                                       "4294967296",
                                       "1.5",
                                       "1e3"};
    tokens.push_back("1" + std::string(300, '0'));
    tokens.push_back("0." + std::string(300, '0') + "1");
    tokens.push_back(std::string(70, '1'));
    tokens.push_back("0." + std::string(80, '3'));
    tokens.push_back(std::string(70, '0') + "12");

    // The fixed seed makes each run of the same build draw the same tokens, so a failure can be
    // repeated. The distributions are up to the standard library, and another one may draw
    // different tokens.
    std::mt19937 random(13);
    std::uniform_int_distribution<std::uint32_t> bits;
    // The number of formats is repeated in i % 7 below; a format added without changing it would
    // not be used.
    const char* const formats[] = {"%.9g", "%g", "%.3e", "%.12f", "%.1f", "%a", "%.20g"};
    for (int i = 0; i < 20000; ++i)
    {
        // Random bits instead of a random number spread the values over all exponents and can also
        // give subnormals, infinities and NaNs.
        const std::uint32_t pattern = bits(random);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        // The longest text comes from "%.12f" near -3.4e38: a sign, 39 digits, a point and 12
        // decimals, 53 characters in all.
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, formats[i % 7], double(value));
        tokens.push_back(buffer);
        tokens.push_back(std::to_string(std::int32_t(pattern)));
    }
    // Random texts over the characters numbers are made of.
    const std::string alphabet = "0123456789+-.eE0123456789x";
    // The length starts at 1 because an empty token would break the expectations: "float " is
    // refused for its count, not for an invalid value, and "int[] 1 " is accepted.
    std::uniform_int_distribution<size_t> length(1, 10);
    // Both bounds are inclusive, hence the - 1. The digits stand twice in the alphabet, 20 of its
    // 26 characters, so that more of the random texts come close to being numbers.
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i)
    {
        std::string token(length(random), ' ');
        for (char& c : token)
            c = alphabet[letter(random)];
        tokens.push_back(token);
    }
    return tokens;
}

} // namespace

// Numbers read and written back exactly as a stream does: the same texts accepted, the same values
// written, the same texts refused.
TEST(ShaderGroup, NumbersFollowTheStream)
{
    const std::vector<std::string> tokens = numberTokens();
    renderer::ParamArray params;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        // Each token is tried as a lone float and as the second element of an int array, behind a
        // valid 1. Tokens hold no blanks, so each counts as one value and only its content can
        // cause a refusal.
        params.insert(("f" + std::to_string(i)).c_str(), "float " + tokens[i]);
        params.insert(("i" + std::to_string(i)).c_str(), "int[] 1 " + tokens[i]);
    }
    appleseed_test::GlobalLogCapture log;
    auto_release_ptr<ShaderGroup> group = renderer::ShaderGroupFactory::create("group");
    group->add_shader("shader", "as_test", "layer", params);
    const renderer::ShaderParamContainer& parsed =
        group->shaders().get_by_index(0)->shader_params();

    std::vector<std::string> refusals;
    const auto check = [&](const std::string& key, const std::string& token, const bool accepted,
                           const std::string& value)
    {
        const renderer::ShaderParam* param = parsed.get_by_name(key.c_str());
        if (accepted)
        {
            // ASSERT_NE returns from the lambda only, so a missing parameter ends this check and
            // the loop goes on with the next token.
            ASSERT_NE(param, nullptr) << "token \"" << token << "\"";
            EXPECT_EQ(param->get_value_as_string(), value) << "token \"" << token << "\"";
        }
        else
        {
            EXPECT_EQ(param, nullptr) << "token \"" << token << "\"";
            refusals.push_back(
                "while defining shader \"as_test\" of layer \"layer\": parameter \"" + key +
                "\": invalid value \"" + token + "\"");
        }
    };
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        std::string text;
        const bool is_float = streamNormalised<float>(tokens[i], text);
        check("f" + std::to_string(i), tokens[i], is_float, "float " + text);
        // When the int is refused, text still holds the float's result, as for "1.5". That does no
        // harm, since check() reads the value of accepted tokens only.
        const bool is_int = streamNormalised<int>(tokens[i], text);
        // The token "007" is expected as "float 7" above and as "int[] 1 7 " here, with the blank
        // that ends an array.
        check("i" + std::to_string(i), tokens[i], is_int, "int[] 1 " + text + " ");
    }
    std::vector<std::string> logged = log.texts();
    // Refusals are collected token by token, float and int in turn, and the log need not follow
    // that order, so both lists are sorted. Comparing them whole also finds missing, repeated and
    // surplus messages.
    std::sort(logged.begin(), logged.end());
    std::sort(refusals.begin(), refusals.end());
    EXPECT_EQ(logged, refusals);
}

namespace
{

struct LocaleCase
{
    const char* name;
    const char* text;
    const char* value; // null when refused
};

// The expected texts use a comma as the decimal point and a point between groups of three digits,
// so "1234,5" is written back as "1.234,5". The point in "0.5" is therefore a group mark followed
// by a single digit, and the text is refused.
const LocaleCase locale_cases[] = {
    {"DecimalComma", "float 0,5", "float 0,5"},
    {"GroupedThousands", "float 1234,5", "float 1.234,5"},
    {"ColourOfOne", "color 0,25", "color 0,25 0,25 0,25"},
    {"GroupedInt", "int 1.000", "int 1.000"},
    {"DecimalPoint", "float 0.5", nullptr},
};

class ShaderGroupInAnotherGlobalLocale : public testing::TestWithParam<LocaleCase>
{
};

} // namespace

// Under another global locale numbers are the stream's, whatever that locale makes of them.
TEST_P(ShaderGroupInAnotherGlobalLocale, NumbersFollowTheStreamInAnotherGlobalLocale)
{
    const LocaleCase& c = GetParam();
    // Takes the classic locale and replaces its number punctuation alone. It has to stand before
    // parse(), so that the numbers are read and written with the other locale in force.
    const test_locale::GlobalLocale locale(
        std::locale(std::locale::classic(), new test_locale::GroupingNumpunct));
    const Parsed parsed = parse(c.text);
    EXPECT_EQ(parsed.m_accepted, c.value != nullptr);
    // A refused case has a null value, which must not be compared with a std::string.
    if (c.value)
    {
        EXPECT_EQ(parsed.m_value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderGroupInAnotherGlobalLocale, testing::ValuesIn(locale_cases),
                         TestUtils::CaseName());

TEST(ShaderGroup, KeepsLayersAndConnectionsInInsertionOrder)
{
    appleseed_test::GlobalLogCapture log;
    auto_release_ptr<ShaderGroup> group = renderer::ShaderGroupFactory::create("shader_group");
    EXPECT_STREQ(renderer::ShaderGroupFactory::get_model(), "shadergroup");
    EXPECT_STREQ(group->get_name(), "shader_group");

    renderer::ParamArray params;
    // The bad parameter sits between two good ones to show that its refusal costs neither them nor
    // the layer.
    params.insert("good", "float 1").insert("bad", "float x").insert("also", "int 2");
    group->add_shader("shader", "as_texture", "texture", renderer::ParamArray());
    group->add_shader("surface", "as_closure2surface", "surface", params);
    group->add_connection("texture", "out_color", "surface", "in_color");
    group->add_connection("texture", "out_alpha", "surface", "in_alpha");

    ASSERT_EQ(group->shaders().size(), 2u);
    const renderer::Shader* surface = group->shaders().get_by_index(1);
    EXPECT_STREQ(surface->get_type(), "surface");
    EXPECT_STREQ(surface->get_shader(), "as_closure2surface");
    EXPECT_STREQ(surface->get_layer(), "surface");
    EXPECT_EQ(group->shaders().get_by_name("surface"), surface);
    EXPECT_EQ(surface->get_parent(), group.get());

    // The parameters as given, and the ones that parsed (in key order).
    EXPECT_EQ(surface->get_parameters(), params);
    std::vector<std::string> parsed;
    for (const renderer::ShaderParam& param : surface->shader_params())
        parsed.push_back(std::string(param.get_name()) + "=" + param.get_value_as_string());
    // Inserted as good, bad, also: "bad" is dropped and the rest are sorted by key, although
    // get_parameters() still holds all three.
    EXPECT_EQ(parsed, (std::vector<std::string>{"also=int 2", "good=float 1"}));
    // The single message is the refusal of "bad"; adding layers and connections logs nothing.
    EXPECT_EQ(log.texts().size(), 1u);

    ASSERT_EQ(group->shader_connections().size(), 2u);
    // The columns follow the argument order of add_connection(). Both rows join the same two
    // layers, so the parameter names alone reveal a swapped order.
    const char* expected[][4] = {{"texture", "out_color", "surface", "in_color"},
                                 {"texture", "out_alpha", "surface", "in_alpha"}};
    for (size_t i = 0; i < 2; ++i)
    {
        const renderer::ShaderConnection* connection = group->shader_connections().get_by_index(i);
        EXPECT_STREQ(connection->get_src_layer(), expected[i][0]);
        EXPECT_STREQ(connection->get_src_param(), expected[i][1]);
        EXPECT_STREQ(connection->get_dst_layer(), expected[i][2]);
        EXPECT_STREQ(connection->get_dst_param(), expected[i][3]);
    }
}
