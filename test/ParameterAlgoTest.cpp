/*
 * Checks the texts that ParameterAlgo produces for Vorn data values: a plain text from
 * dataToString, entries added to an existing appleseed array by setParam, and whole maps converted
 * by convertParams and convertShaderParameters. Most tests take their cases from a table of value
 * and expected text, and compare the resulting array through entries(). Shader parameters also go
 * through parseOsl, which hands them to a real appleseed shader group and collects what its parser
 * accepted and logged. Number texts are measured against a default-constructed stream, over a
 * large generated set of floats and ints and under a changed global locale.
 */
#include "VornAppleseed/ParameterAlgo.h"

#include "GlobalLocale.h"
#include "ParamArrayTestUtils.h"
#include "RefusalCases.h"
#include "SplineTestUtils.h"
#include "TestUtils.h"
#include "appleseed/LogCapture.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/Object.h"
#include "Vorn/Spline.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using ParameterMap = std::map<Vorn::InternedString, Vorn::DataPtr>;
using Entries = std::vector<std::string>;

template <typename T>
Vorn::DataPtr makeData(const T& value)
{
    // The deduced T decides which type the conversions see: 0.5f makes float data, 0.5 double data
    // and 0 int data, and the tables expect different results for them. Strings need an explicit
    // std::string, because a bare literal would deduce a character array.
    return new Vorn::TypedData<T>(value);
}

using ParamArrayTestUtils::entries;
using SplineTestUtils::colourSpline;
using SplineTestUtils::floatSpline;
using SplineTestUtils::kBezierMatrix;
using SplineTestUtils::kBSplineMatrix;
using SplineTestUtils::kLinearMatrix;
using SplineTestUtils::kTwoThirds;

// What appleseed's OSL parameter parser makes of `params`: the values it accepted, in key order,
// and the errors it logged for the others.
struct Parsed
{
    // Each accepted value has the form "name=value", the same form entries() gives, so the two can
    // be compared directly.
    Entries values;
    Entries log;
};

Parsed parseOsl(const renderer::ParamArray& params)
{
    // The capture has to exist before the shader is added, or the errors logged while its
    // parameters are parsed would be missed.
    appleseed_test::GlobalLogCapture log;
    foundation::auto_release_ptr<renderer::ShaderGroup> group =
        renderer::ShaderGroupFactory::create("group");
    group->add_shader("shader", "as_test", "layer", params);
    Parsed parsed;
    // The group holds just the one shader added above, hence index 0. A refused parameter is
    // absent from this list and shows up only in the log.
    for (const renderer::ShaderParam& param : group->shaders().get_by_index(0)->shader_params())
    {
        parsed.values.push_back(std::string(param.get_name()) + "=" + param.get_value_as_string());
    }
    parsed.log = log.texts();
    return parsed;
}

// Builds the complete log line expected for one refused parameter. The shader and layer names in
// it must stay equal to those parseOsl passes to add_shader, or each comparison of a log fails.
std::string parseError(const std::string& parameter, const std::string& reason)
{
    return "while defining shader \"as_test\" of layer \"layer\": parameter \"" + parameter +
           "\": " + reason;
}

// A class derived from a supported type: values are told apart by their exact type, so it is
// not supported.
class DerivedFloatData : public Vorn::FloatData
{
public:
    VORN_DECLARE_OBJECT(DerivedFloatData, Vorn::FloatData, 990002);

    explicit DerivedFloatData(float value) : Vorn::FloatData(value) {}

protected:
    // The protected destructor stops code outside the class from making an instance on the stack,
    // so instances are created with new and held by a Vorn pointer.
    ~DerivedFloatData() override = default;

    // Copies as the derived class, so a copy does not turn into plain float data that the
    // conversions would accept.
    Vorn::ObjectPtr doCopy() const override { return new DerivedFloatData(*this); }
};

// One object shared by the tables of dataToString, setParam and the shader parameters. It holds an
// ordinary 0.5, so if a conversion matched base classes too, "0.5" would appear where those tables
// expect no text or no entry.
const Vorn::DataPtr kDerivedFloat = new DerivedFloatData(0.5f);

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

using TestUtils::operator<<;

// The number texts shared by all three conversions.
struct NumberCase
{
    const char* name;
    Vorn::DataPtr value;
    const char* text;
};

std::vector<NumberCase> numberCases()
{
    return {
        {"One", makeData(1.0f), "1"},
        {"Tenth", makeData(0.1f), "0.1"},
        {"Half", makeData(0.5f), "0.5"},
        {"Third", makeData(1.0f / 3.0f), "0.333333"},
        {"HundredThousand", makeData(100000.0f), "100000"},
        {"SixNines", makeData(999999.0f), "999999"},
        {"SixNinesAndABitRoundsUp", makeData(999999.6f), "1e+06"},
        {"Million", makeData(1000000.0f), "1e+06"},
        {"SevenDigits", makeData(1234567.0f), "1.23457e+06"},
        {"TenThousandth", makeData(0.0001f), "0.0001"},
        {"HundredThousandth", makeData(0.00001f), "1e-05"},
        {"TenMillionth", makeData(1e-7f), "1e-07"},
        {"Negative", makeData(-2.5f), "-2.5"},
        {"NegativeZero", makeData(-0.0f), "-0"},
        {"LargestFloat", makeData(std::numeric_limits<float>::max()), "3.40282e+38"},
        {"NotANumber", makeData(kNaN), "nan"},
        {"Infinity", makeData(kInfinity), "inf"},
        {"NegativeInfinity", makeData(-kInfinity), "-inf"},
        {"IntZero", makeData(0), "0"},
        {"IntNegative", makeData(-3), "-3"},
        {"IntLargest", makeData(std::numeric_limits<int>::max()), "2147483647"},
        {"IntSmallest", makeData(std::numeric_limits<int>::min()), "-2147483648"},
    };
}

class ParameterAlgoNumber : public testing::TestWithParam<NumberCase>
{
};

// Sends one value through dataToString, setParam and convertShaderParameters. The digits must be
// the same in all three; only the shader parameter puts a type keyword before them, as in "p=float
// 0.1" against "p=0.1".
TEST_P(ParameterAlgoNumber, IsWrittenAsADefaultStreamWritesIt)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(c.value.get()), c.text);

    renderer::ParamArray params;
    VornAppleseed::ParameterAlgo::setParam("p", c.value.get(), params);
    EXPECT_EQ(entries(params), Entries{std::string("p=") + c.text});

    // The table holds nothing but floats and ints, so whatever is not int data is expected to
    // carry the float keyword.
    const std::string keyword = c.value->typeId() == Vorn::IntDataTypeId ? "int " : "float ";
    EXPECT_EQ(entries(VornAppleseed::ParameterAlgo::convertShaderParameters({{"p", c.value}})),
              Entries{"p=" + keyword + c.text});
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoNumber, testing::ValuesIn(numberCases()),
                         TestUtils::CaseName());

// Floats whose text is easy to get wrong: every class of float, from random bit patterns (NaNs
// with payloads and either sign among them) to the values on either side of a six-digit
// rounding boundary at every decimal exponent.
std::vector<float> awkwardFloats()
{
    // The order of this list matters: the stream comparison test picks single values by index.
    // Index 0 is zero, 4 and 5 are the two NaNs, and the random values start at index 11, so 12
    // and 100 fall among them. Insert new fixed values only together with a change to those
    // indices.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 kInfinity,
                                 -kInfinity,
                                 kNaN,
                                 -kNaN,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::epsilon()};
    // The fixed seed gives the same values on every run, so a failure can be reproduced.
    std::mt19937 random(20261221);
    for (int i = 0; i < 200000; ++i)
    {
        const std::uint32_t bits = std::uint32_t(random());
        float value;
        // Copying the bytes reinterprets the bits as a float without breaking the aliasing rules.
        // A numeric conversion would give only whole numbers, and no NaN, infinity or subnormal.
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    // Subnormals: the smallest ones, and random ones of either sign.
    for (std::uint32_t bits = 1; bits < 2000; ++bits)
    {
        // With sign and exponent bits all zero, the pattern is the fraction alone, so bits 1 to
        // 1999 are the 1999 smallest positive floats, each a multiple of denorm_min.
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        values.push_back(-value);
        // The mask keeps the sign bit and the 23 fraction bits and clears the eight exponent bits,
        // which leaves a subnormal or a zero. For example 0x7fc00001, a NaN, becomes 0x00400001.
        const std::uint32_t randomBits = std::uint32_t(random()) & 0x807fffffu;
        std::memcpy(&value, &randomBits, sizeof value);
        values.push_back(value);
    }
    // Powers of ten and the halfway points of the sixth digit (1.000005, 9.999995, 1.234565,
    // 5.000005 times a power of ten), with their neighbouring floats.
    for (int exponent = -45; exponent <= 38; ++exponent)
    {
        // The product is formed in double and then rounded to the nearest float, which seldom hits
        // the halfway point itself. 1.234565 lies between the texts 1.23456 and 1.23457, and the
        // float nearest to it falls on one side or the other.
        for (const double mantissa : {1.0, 1.000005, 9.999995, 1.234565, 5.000005, 9.5})
        {
            const float value = float(mantissa * std::pow(10.0, exponent));
            float below = value;
            float above = value;
            // Three steps down and three up give floats on both sides of the boundary, so a text
            // rounded the wrong way shows up in at least one of them. Each is also added negated.
            for (int step = 0; step < 3; ++step)
            {
                below = std::nextafter(below, -kInfinity);
                above = std::nextafter(above, kInfinity);
                values.insert(values.end(), {below, above, -below, -above});
            }
            values.insert(values.end(), {value, -value});
        }
    }
    return values;
}

std::vector<int> awkwardInts()
{
    // The stream comparison test takes indices 3 and 4 from here as the largest and the smallest
    // int, so these entries must keep their places.
    std::vector<int> values = {0,
                               1,
                               -1,
                               std::numeric_limits<int>::max(),
                               std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max() - 1,
                               std::numeric_limits<int>::min() + 1};
    // The counter is a long long because the last multiplication reaches 10000000000, which a
    // 32-bit int cannot hold. Each value stored lies within one of a power up to 1000000000 and so
    // fits.
    for (long long power = 1; power <= 1000000000; power *= 10)
    {
        // These are the places where the number of digits changes: for 1000 the values are 999,
        // 1000 and 1001, each with both signs.
        for (const long long value : {power - 1, power, power + 1})
        {
            values.insert(values.end(), {int(value), int(-value)});
        }
    }
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        // Generator outputs above the largest int wrap to negative numbers, so both signs occur.
        values.push_back(int(random()));
    }
    return values;
}

// What a default-constructed stream writes for the elements of an OSL array.
template <typename Scalar>
std::string streamArrayText(const char* keyword, const std::vector<Scalar>& values)
{
    // A new stream takes the global locale at the moment it is constructed. That makes this the
    // reference in the changed-locale test too, where it must be called while that locale is in
    // force.
    std::ostringstream stream;
    stream << keyword;
    for (const Scalar value : values)
    {
        if constexpr (std::is_same_v<Scalar, float>)
        {
            // A stream formats a float by widening it to double, so the cast leaves the digits
            // alone. The space follows every element, the last one included: 0.5 and -1 after
            // "float[] " give "float[] 0.5 -1 ".
            stream << double(value) << ' ';
        }
        else
        {
            stream << value << ' ';
        }
    }
    return stream.str();
}

// ... and for one value.
template <typename Scalar>
std::string streamText(Scalar value)
{
    // An empty keyword and a single element leave the number and one trailing space, which is then
    // removed: 0.5 gives "0.5 " and then "0.5". The template argument has to be spelled out, since
    // it cannot be deduced from a braced list.
    std::string text = streamArrayText<Scalar>("", {value});
    text.pop_back();
    return text;
}

// Used in the failure message, because different floats can share a text: all NaN payloads print
// alike, and so do neighbours that agree in six digits.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Converts all the values as two arrays in one call, so a single string comparison covers each
// array. The value-by-value search runs only after a mismatch.
TEST(ParameterAlgo, NumberTextIsTheStreamsForEveryKindOfFloatAndInt)
{
    const std::vector<float> floats = awkwardFloats();
    const std::vector<int> ints = awkwardInts();
    const renderer::ParamArray params = VornAppleseed::ParameterAlgo::convertShaderParameters(
        {{"f", makeData(floats)}, {"i", makeData(ints)}});
    // One comparison of the whole text; on a mismatch, the first value that differs.
    const std::string floatText = params.get("f");
    // A plain condition instead of EXPECT_EQ keeps both strings, with their hundreds of thousands
    // of numbers, out of the failure output.
    if (floatText != streamArrayText("float[] ", floats))
    {
        for (const float value : floats)
        {
            const Vorn::DataPtr data = makeData(value);
            // The assertion ends the test at the first float whose own text is wrong and prints
            // its bits in hexadecimal.
            ASSERT_EQ(VornAppleseed::ParameterAlgo::dataToString(data.get()), streamText(value))
                << "bits " << std::hex << bitsOf(value);
        }
        // Reached when each value is right on its own through dataToString, so the difference lies
        // in how the array text is put together. The test still has to fail.
        ADD_FAILURE() << "float array text differs";
    }
    EXPECT_EQ(std::string(params.get("i")), streamArrayText("int[] ", ints));

    // The single-value paths write the same digits.
    for (const float value : {floats[0], floats[4], floats[5], floats[12], floats[100]})
    {
        const Vorn::DataPtr data = makeData(value);
        EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(data.get()), streamText(value));
        renderer::ParamArray scalar;
        VornAppleseed::ParameterAlgo::setParam("p", data.get(), scalar);
        EXPECT_EQ(std::string(scalar.get("p")), streamText(value));
    }
    for (const int value : {ints[3], ints[4]})
    {
        EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(makeData(value).get()),
                  streamText(value));
    }
}

using test_locale::GlobalLocale;
using test_locale::GroupingNumpunct;

// Outside the classic locale the texts are the stream's, whatever that locale makes of numbers.
TEST(ParameterAlgo, NumberTextFollowsTheStreamInAnotherGlobalLocale)
{
    // From here on new streams write a dot between groups of three digits and a comma as the
    // decimal point. The object must live to the end of the test, as the expected texts are built
    // under the same locale.
    const GlobalLocale locale(std::locale(std::locale::classic(), new GroupingNumpunct));
    const std::vector<float> floats = {1234567.0f, 100000.0f, 0.5f, -2.5e-7f, kNaN};
    const std::vector<int> ints = {1234567, -1000, std::numeric_limits<int>::min()};

    const renderer::ParamArray params = VornAppleseed::ParameterAlgo::convertShaderParameters(
        {{"f", makeData(floats)}, {"i", makeData(ints)}, {"x", makeData(100000.0f)}});
    EXPECT_EQ(std::string(params.get("f")), streamArrayText("float[] ", floats));
    EXPECT_EQ(std::string(params.get("i")), streamArrayText("int[] ", ints));
    // The stream's text really is another one here.
    EXPECT_EQ(std::string(params.get("x")), "float 100.000");
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(makeData(1234567).get()), "1.234.567");
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(makeData(0.5f).get()), "0,5");
    // Only the numbers follow the locale, while the ", " between components is fixed. The text
    // therefore has three components, 1.000 and 0,5 and 0, although one of them contains a comma
    // itself.
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(
                  makeData(Imath::Color3f(1000.0f, 0.5f, 0.0f)).get()),
              "1.000, 0,5, 0");
    renderer::ParamArray scalar;
    VornAppleseed::ParameterAlgo::setParam("p", makeData(-1000).get(), scalar);
    EXPECT_EQ(std::string(scalar.get("p")), "-1.000");
}

struct DataToStringCase
{
    const char* name;
    Vorn::DataPtr value;
    // An empty text is expected both for an empty string value and for a type that dataToString
    // does not write.
    const char* text;
};

// The types written are float, int, string, colour, bool and integer pair, with ", " between
// components. Bools become "1" and "0" here, unlike the "true" and "false" of setParam. A type
// outside that set gives an empty text and no exception.
std::vector<DataToStringCase> dataToStringCases()
{
    return {
        {"Float", makeData(0.25f), "0.25"},
        {"Int", makeData(42), "42"},
        {"StringUnchanged", makeData(std::string("a \"quoted\" b\\n")), "a \"quoted\" b\\n"},
        {"EmptyString", makeData(std::string()), ""},
        {"Colour", makeData(Imath::Color3f(1.0f, 0.5f, 0.0f)), "1, 0.5, 0"},
        {"ColourNumbers", makeData(Imath::Color3f(1e6f, -0.1f, 1.0f / 3.0f)),
         "1e+06, -0.1, 0.333333"},
        {"True", makeData(true), "1"},
        {"False", makeData(false), "0"},
        {"IntegerPair", makeData(Imath::V2i(-3, 7)), "-3, 7"},
        {"Double", makeData(0.5), ""},
        {"FloatVector", makeData(std::vector<float>{1.0f, 2.0f}), ""},
        {"IntVector", makeData(std::vector<int>{1}), ""},
        {"Vector", makeData(Imath::V3f(1.0f, 2.0f, 3.0f)), ""},
        {"FloatPair", makeData(Imath::V2f(1.0f, 2.0f)), ""},
        {"3x3Matrix", makeData(Imath::M33f()), ""},
        {"4x4Matrix", makeData(Imath::M44f()), ""},
        {"Spline", makeData(Vorn::Splineff()), ""},
        {"DerivedFloat", kDerivedFloat, ""},
    };
}

class ParameterAlgoDataToString : public testing::TestWithParam<DataToStringCase>
{
};

TEST_P(ParameterAlgoDataToString, SelectsTheTextByExactType)
{
    const DataToStringCase& c = GetParam();
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(c.value.get()), c.text);
    // dataToString can be called with a raw pointer or with a Vorn pointer to const data, and both
    // forms must give the same text.
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(Vorn::ConstDataPtr(c.value)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoDataToString, testing::ValuesIn(dataToStringCases()),
                         TestUtils::CaseName());

struct SetParamCase
{
    const char* name;
    Vorn::DataPtr value;
    const char* text; // null: nothing inserted
};

// setParam takes fewer types than dataToString: a colour or an integer pair has a text there but
// is not inserted here. Strings go in unchanged, with their outer spaces and quotes.
std::vector<SetParamCase> setParamCases()
{
    return {
        {"Float", makeData(0.1f), "0.1"},
        {"Int", makeData(-2), "-2"},
        {"StringUnchanged", makeData(std::string(" spaced \"quoted\" ")), " spaced \"quoted\" "},
        {"True", makeData(true), "true"},
        {"False", makeData(false), "false"},
        {"Colour", makeData(Imath::Color3f(1.0f, 0.5f, 0.0f)), nullptr},
        {"IntegerPair", makeData(Imath::V2i(-3, 7)), nullptr},
        {"Double", makeData(0.5), nullptr},
        {"FloatVector", makeData(std::vector<float>{1.0f}), nullptr},
        {"Vector", makeData(Imath::V3f(1.0f, 2.0f, 3.0f)), nullptr},
        {"4x4Matrix", makeData(Imath::M44f()), nullptr},
        {"DerivedFloat", kDerivedFloat, nullptr},
    };
}

class ParameterAlgoSetParam : public testing::TestWithParam<SetParamCase>
{
};

TEST_P(ParameterAlgoSetParam, InsertsOnlyTheTypesItTakes)
{
    const SetParamCase& c = GetParam();
    renderer::ParamArray params;
    // An entry present beforehand shows that the call adds to the array without clearing it. Its
    // key sorts before "p", which fixes the order of the expected list.
    params.insert("other", "kept");
    VornAppleseed::ParameterAlgo::setParam("p", c.value.get(), params);
    Entries expected{"other=kept"};
    if (c.text)
    {
        expected.push_back(std::string("p=") + c.text);
    }
    EXPECT_EQ(entries(params), expected);
    // entries() reads only the strings of the array, so a nested dictionary inserted by mistake
    // has to be looked for separately.
    EXPECT_TRUE(params.dictionaries().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoSetParam, testing::ValuesIn(setParamCases()),
                         TestUtils::CaseName());

// A value passed on its own is an argument and must be there; null entries of a map are data and
// are skipped (ConvertParamsKeepsTheEntriesSetParamTakes, ParameterAlgoShaderParameter).
TEST(ParameterAlgo, RefusesANullValuePassedOnItsOwn)
{
    // Each call must throw with exactly this text; a call that returns normally fails the
    // comparison.
    const auto expectRefused = [](const auto& call)
    { EXPECT_EQ(TestUtils::exceptionText(call), "Value is null."); };
    expectRefused([] { VornAppleseed::ParameterAlgo::dataToString(nullptr); });
    expectRefused([] { VornAppleseed::ParameterAlgo::dataToString(Vorn::ConstDataPtr()); });
    renderer::ParamArray params;
    // The entry is there to show that the refused call leaves the array unchanged.
    params.insert("other", "kept");
    expectRefused([&] { VornAppleseed::ParameterAlgo::setParam("p", nullptr, params); });
    EXPECT_EQ(entries(params), Entries{"other=kept"});
}

using NulCase = RefusalCases::MapRefusal;

class ParameterAlgoNulTest : public testing::TestWithParam<NulCase>
{
};

// Each case carries a single message that both conversions must throw for the same map, so they
// have to agree on the entry they refuse and on the wording.
TEST_P(ParameterAlgoNulTest, BothMapConversionsRefuseTheWholeMap)
{
    const NulCase& c = GetParam();
    EXPECT_EQ(TestUtils::exceptionText(
                  [&] { VornAppleseed::ParameterAlgo::convertParams(c.parameters); }),
              c.thrown);
    EXPECT_EQ(TestUtils::exceptionText(
                  [&] { VornAppleseed::ParameterAlgo::convertShaderParameters(c.parameters); }),
              c.thrown);
}

INSTANTIATE_TEST_SUITE_P(ParameterAlgo, ParameterAlgoNulTest,
                         testing::ValuesIn(RefusalCases::mapRefusals()), TestUtils::CaseName());

TEST(ParameterAlgo, SetParamRefusesANulAndLeavesTheArrayAsItWas)
{
    renderer::ParamArray params;
    params.insert("other", "kept");
    EXPECT_EQ(TestUtils::exceptionText(
                  [&] {
                      // The explicit length of 6 keeps the characters after the NUL. Built from
                      // the literal alone, the string would end at "o" and there would be nothing
                      // to refuse.
                      VornAppleseed::ParameterAlgo::setParam(std::string("o\0ther", 6),
                                                             makeData(1).get(), params);
                  }),
              "Parameter name \"o\\0ther\" contains a NUL character.");
    EXPECT_EQ(TestUtils::exceptionText(
                  [&]
                  {
                      // Here the NUL is the last character, the case where reading the value as a
                      // C string would quietly give "a". The key is already in the array, so the
                      // check at the end also shows that a refused value does not overwrite the
                      // old one.
                      VornAppleseed::ParameterAlgo::setParam(
                          "other", makeData(std::string("a\0", 2)).get(), params);
                  }),
              "Parameter \"other\" string value \"a\\0\" contains a NUL character.");
    EXPECT_EQ(entries(params), Entries{"other=kept"});
    // The text of a value is returned whole; only appleseed's arrays cannot hold it.
    EXPECT_EQ(VornAppleseed::ParameterAlgo::dataToString(makeData(std::string("a\0b", 3))),
              std::string("a\0b", 3));
}

TEST(ParameterAlgo, ConvertParamsKeepsTheEntriesSetParamTakes)
{
    // The colour, the integer pair and the null are dropped without an exception, and the other
    // four remain. The expected list is in the key order of the array, not in the order written
    // here.
    const ParameterMap parameters = {
        {"amount", makeData(0.5f)},
        {"colour", makeData(Imath::Color3f(1.0f))},
        {"enabled", makeData(true)},
        {"label", makeData(std::string("x y"))},
        {"missing", nullptr},
        {"count", makeData(3)},
        {"size", makeData(Imath::V2i(2, 4))},
    };
    EXPECT_EQ(entries(VornAppleseed::ParameterAlgo::convertParams(parameters)),
              (Entries{"amount=0.5", "count=3", "enabled=true", "label=x y"}));
    EXPECT_TRUE(VornAppleseed::ParameterAlgo::convertParams(ParameterMap()).empty());
}

// Every supported type, and what appleseed's parser does with the text: it accepts each one
// unchanged, except the empty arrays (it refuses arrays without values), not-a-number and the
// infinities (its number parser reads none of them).
struct ShaderParameterCase
{
    const char* name;
    Vorn::DataPtr value;
    const char* text;        // null: no entry
    const char* parseReason; // null: accepted as written
};

// Single values and components are separated by one space, while the array forms end in a space as
// well. Bool is left out although setParam accepts it, whereas vectors, matrices and arrays are
// taken here but not there. An empty string still gets an entry, made of the keyword and its
// space.
std::vector<ShaderParameterCase> shaderParameterCases()
{
    Imath::M44f counting;
    for (int i = 0; i < 16; ++i)
    {
        // Each element holds four times its row plus its column, so [2][1] is 9. A transposed
        // matrix would begin 0 4 8 12 in place of 0 1 2 3, which an identity matrix could not
        // reveal.
        counting[i / 4][i % 4] = float(i);
    }
    return {
        {"Float", makeData(0.5f), "float 0.5", nullptr},
        {"FloatOne", makeData(1.0f), "float 1", nullptr},
        {"Int", makeData(-2), "int -2", nullptr},
        {"StringWithSpaces", makeData(std::string("a b  c")), "string a b  c", nullptr},
        {"StringWithQuotes", makeData(std::string("say \"hi\"")), "string say \"hi\"", nullptr},
        {"EmptyString", makeData(std::string()), "string ", nullptr},
        {"Vector", makeData(Imath::V3f(1.0f, -2.0f, 0.5f)), "vector 1 -2 0.5", nullptr},
        {"Colour", makeData(Imath::Color3f(1.0f, 0.5f, 0.0f)), "color 1 0.5 0", nullptr},
        {"IdentityMatrix", makeData(Imath::M44f()), "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         nullptr},
        {"MatrixRowByRow", makeData(counting), "matrix 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
         nullptr},
        {"FloatArray", makeData(std::vector<float>{0.5f, 1e6f, -1.0f}), "float[] 0.5 1e+06 -1 ",
         nullptr},
        {"IntArray", makeData(std::vector<int>{1, 2, 3}), "int[] 1 2 3 ", nullptr},
        {"EmptyFloatArray", makeData(std::vector<float>()), "float[] ",
         "expected at least 1 value, got 0"},
        {"EmptyIntArray", makeData(std::vector<int>()), "int[] ",
         "expected at least 1 value, got 0"},
        {"NotANumber", makeData(kNaN), "float nan", "invalid value \"nan\""},
        {"Infinity", makeData(kInfinity), "float inf", "invalid value \"inf\""},
        {"NegativeInfinity", makeData(-kInfinity), "float -inf", "invalid value \"-inf\""},
        {"Bool", makeData(true), nullptr, nullptr},
        {"Double", makeData(0.5), nullptr, nullptr},
        {"IntegerPair", makeData(Imath::V2i(1, 2)), nullptr, nullptr},
        {"FloatPair", makeData(Imath::V2f(1.0f, 2.0f)), nullptr, nullptr},
        {"3x3Matrix", makeData(Imath::M33f()), nullptr, nullptr},
        {"DoubleArray", makeData(std::vector<double>{1.0}), nullptr, nullptr},
        {"StringArray", makeData(std::vector<std::string>{"a"}), nullptr, nullptr},
        {"ColourArray", makeData(std::vector<Imath::Color3f>{Imath::Color3f(1.0f)}), nullptr,
         nullptr},
        {"VectorArray", Vorn::DataPtr(new Vorn::V3fVectorData({Imath::V3f(1.0f)})), nullptr,
         nullptr},
        {"DerivedFloat", kDerivedFloat, nullptr, nullptr},
        {"Null", nullptr, nullptr, nullptr},
    };
}

class ParameterAlgoShaderParameter : public testing::TestWithParam<ShaderParameterCase>
{
};

TEST_P(ParameterAlgoShaderParameter, IsATypedOslTextAppleseedParses)
{
    const ShaderParameterCase& c = GetParam();
    const renderer::ParamArray params =
        VornAppleseed::ParameterAlgo::convertShaderParameters({{"p", c.value}});
    // An unsupported type or a null leaves the array empty without an exception, so there is no
    // text to give to the parser.
    if (!c.text)
    {
        EXPECT_TRUE(params.empty());
        return;
    }
    const std::string entry = std::string("p=") + c.text;
    EXPECT_EQ(entries(params), Entries{entry});

    // The round trip shows that appleseed reads the text under the declared type and hands back
    // the same text. A refused value must instead give no parameter and exactly one log message.
    const Parsed parsed = parseOsl(params);
    if (c.parseReason)
    {
        EXPECT_TRUE(parsed.values.empty());
        EXPECT_EQ(parsed.log, Entries{parseError("p", c.parseReason)});
    }
    else
    {
        EXPECT_EQ(parsed.values, Entries{entry});
        EXPECT_TRUE(parsed.log.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoShaderParameter,
                         testing::ValuesIn(shaderParameterCases()), TestUtils::CaseName());

struct SplineCase
{
    const char* name;
    Vorn::DataPtr spline;
    // The spline is converted under the key "ramp", which yields the three keys rampBasis,
    // rampPositions and rampValues in place of an entry named "ramp".
    Entries expected;
    Entries parseLog; // what appleseed refuses of the entries
};

// Positions and values are parallel lists: two colour points give two positions and six numbers,
// three for each point. Points given as 1 and then 0 come out in ascending position together with
// their colours. An empty spline still writes all three entries, and the parser then refuses the
// two lists with different messages for float[] and color[].
std::vector<SplineCase> splineCases()
{
    return {
        {"FloatSpline",
         floatSpline(Vorn::CubicBasisf::linear(), {{0.0f, 0.0f}, {1.0f, 1.0f}}),
         {"rampBasis=string linear", "rampPositions=float[] 0 1 ", "rampValues=float[] 0 1 "},
         {}},
        {"ColourSplineOfOnePoint",
         colourSpline(Vorn::CubicBasisf::catmullRom(), {{0.5f, Imath::Color3f(1.0f, 0.0f, 0.0f)}}),
         {"rampBasis=string catmull-rom", "rampPositions=float[] 0.5 ",
          "rampValues=color[] 1 0 0 "},
         {}},
        {"ColourSplinePointsInAscendingPosition",
         colourSpline(Vorn::CubicBasisf::bezier(), {{1.0f, Imath::Color3f(0.0f, 0.0f, 1.0f)},
                                                    {0.0f, Imath::Color3f(1.0f, 0.5f, 0.25f)}}),
         {"rampBasis=string bezier", "rampPositions=float[] 0 1 ",
          "rampValues=color[] 1 0.5 0.25 0 0 1 "},
         {}},
        {"SharedPositionsAreAllKeptEndPointsNotDoubled",
         floatSpline(Vorn::CubicBasisf::bSpline(),
                     {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 2.0f}, {1.0f, 1e-7f}}),
         {"rampBasis=string bspline", "rampPositions=float[] 0 0.5 0.5 1 ",
          "rampValues=float[] 0 1 2 1e-07 "},
         {}},
        {"EmptyFloatSpline",
         floatSpline(Vorn::CubicBasisf::linear(), {}),
         {"rampBasis=string linear", "rampPositions=float[] ", "rampValues=float[] "},
         {parseError("rampPositions", "expected at least 1 value, got 0"),
          parseError("rampValues", "expected at least 1 value, got 0")}},
        {"EmptyColourSpline",
         colourSpline(Vorn::CubicBasisf::linear(), {}),
         {"rampBasis=string linear", "rampPositions=float[] ", "rampValues=color[] "},
         {parseError("rampPositions", "expected at least 1 value, got 0"),
          parseError("rampValues", "expected a positive multiple of 3 values, got 0")}},
    };
}

class ParameterAlgoSpline : public testing::TestWithParam<SplineCase>
{
};

TEST_P(ParameterAlgoSpline, BecomesBasisPositionsAndValues)
{
    const SplineCase& c = GetParam();
    const renderer::ParamArray params =
        VornAppleseed::ParameterAlgo::convertShaderParameters({{"ramp", c.spline}});
    EXPECT_EQ(entries(params), c.expected);

    // The parser accepts every entry but the ones it reports.
    const Parsed parsed = parseOsl(params);
    EXPECT_EQ(parsed.log, c.parseLog);
    // Each entry must be either accepted or reported, with none lost: the empty splines have one
    // accepted basis and two errors, which make up the three entries.
    EXPECT_EQ(parsed.values.size() + parsed.log.size(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoSpline, testing::ValuesIn(splineCases()),
                         TestUtils::CaseName());

struct SplineBasisCase
{
    const char* name;
    Vorn::CubicBasisf basis;
    const char* text;
};

// A basis is recognised by its matrix and its step together, and one that matches no known pair is
// written as catmull-rom. The Bezier matrix with step 1 instead of 3 therefore comes out as
// "string catmull-rom", as does the identity.
std::vector<SplineBasisCase> splineBasisCases()
{
    Imath::M44f bSplineOffByOneStep = kBSplineMatrix;
    // The smallest possible change to one element, the next float above two thirds, must already
    // prevent the match. This fails if the comparison is given a tolerance.
    bSplineOffByOneStep[3][1] = std::nextafter(kTwoThirds, 1.0f);
    Imath::M44f linearWithNegativeZero = kLinearMatrix;
    // Negative zero compares equal to zero but has a different bit pattern, so this case passes
    // with a comparison by value and would fail with one by bytes.
    linearWithNegativeZero[0][0] = -0.0f;

    return {
        {"Bezier", Vorn::CubicBasisf::bezier(), "string bezier"},
        {"BSpline", Vorn::CubicBasisf::bSpline(), "string bspline"},
        {"Linear", Vorn::CubicBasisf::linear(), "string linear"},
        {"CatmullRom", Vorn::CubicBasisf::catmullRom(), "string catmull-rom"},
        {"BezierFromItsNumbers", Vorn::CubicBasisf(kBezierMatrix, 3), "string bezier"},
        {"BSplineFromTheNearestFloats", Vorn::CubicBasisf(kBSplineMatrix, 1), "string bspline"},
        {"NegativeZeroEqualsZero", Vorn::CubicBasisf(linearWithNegativeZero, 1), "string linear"},
        {"BezierMatrixWithStep1", Vorn::CubicBasisf(kBezierMatrix, 1), "string catmull-rom"},
        {"LinearMatrixWithStep3", Vorn::CubicBasisf(kLinearMatrix, 3), "string catmull-rom"},
        {"BSplineOffByOneFloatStep", Vorn::CubicBasisf(bSplineOffByOneStep, 1),
         "string catmull-rom"},
        {"Identity", Vorn::CubicBasisf(Imath::M44f(), 1), "string catmull-rom"},
    };
}

class ParameterAlgoSplineBasis : public testing::TestWithParam<SplineBasisCase>
{
};

TEST_P(ParameterAlgoSplineBasis, IsDetectedExactly)
{
    const SplineBasisCase& c = GetParam();
    // The basis text does not depend on the points, so one point is enough. Float and colour
    // splines are converted side by side because both must recognise the same bases.
    const renderer::ParamArray params = VornAppleseed::ParameterAlgo::convertShaderParameters(
        {{"f", floatSpline(c.basis, {{0.0f, 1.0f}})},
         {"c", colourSpline(c.basis, {{0.0f, Imath::Color3f(1.0f)}})}});
    // Both sides are C strings, so they have to be compared by content; EXPECT_EQ would compare
    // their addresses.
    EXPECT_STREQ(params.get("fBasis"), c.text);
    EXPECT_STREQ(params.get("cBasis"), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterAlgoSplineBasis, testing::ValuesIn(splineBasisCases()),
                         TestUtils::CaseName());

} // namespace
