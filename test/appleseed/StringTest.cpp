#include "foundation/utility/string.h"
#include "foundation/platform/types.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

using foundation::from_string;
using foundation::to_string;

// One text written by to_string and the text expected of it.
struct TextCase
{
    const char* m_name;
    std::string m_text;
    const char* m_expected;
};

TEST(ToString, WritesAsADefaultStream)
{
    const char* null_text = nullptr;
    const TextCase cases[] = {
        {"float one", to_string(1.0f), "1"},
        {"float half", to_string(0.5f), "0.5"},
        {"float tenth", to_string(0.1f), "0.1"},
        {"float third", to_string(1.0f / 3.0f), "0.333333"},
        {"double large", to_string(1234567.0), "1.23457e+06"},
        {"float tiny", to_string(1e-7f), "1e-07"},
        {"float hundred thousand", to_string(100000.0f), "100000"},
        {"float negative", to_string(-0.25f), "-0.25"},
        {"float infinity", to_string(std::numeric_limits<float>::infinity()), "inf"},
        {"int negative", to_string(-2), "-2"},
        {"size_t", to_string(size_t(18446744073709551615u)), "18446744073709551615"},
        {"bool true", to_string(true), "true"},
        {"bool false", to_string(false), "false"},
        {"int8", to_string(foundation::int8(-5)), "-5"},
        {"uint8", to_string(foundation::uint8(200)), "200"},
        {"c string", to_string("text with spaces"), "text with spaces"},
        {"null c string", to_string(null_text), "<null>"},
        {"std::string", to_string(std::string("as is")), "as is"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.m_text, c.m_expected) << c.m_name;
}

// A pointer at a chosen address, of the pointer type the case names.
template <typename T>
T* at(const std::uintptr_t address)
{
    return reinterpret_cast<T*>(address);
}

struct Opaque;

TEST(ToString, WritesPointersAsSixteenUpperCaseHexDigits)
{
    const TextCase cases[] = {
        {"void pointer, every digit used", to_string(at<void>(0xDEADBEEFDEAFBABEu)),
         "0xDEADBEEFDEAFBABE"},
        {"int pointer, zero-padded", to_string(at<int>(0x10)), "0x0000000000000010"},
        {"const pointer, upper case", to_string(at<const double>(0xabcdef)), "0x0000000000ABCDEF"},
        {"pointer to an incomplete type", to_string(at<Opaque>(0x7fff0000)), "0x000000007FFF0000"},
        {"null void pointer", to_string(static_cast<void*>(nullptr)), "0x0000000000000000"},
        {"null const pointer", to_string(static_cast<const float*>(nullptr)), "0x0000000000000000"},
        {"pointer to pointer", to_string(at<int*>(0x1234)), "0x0000000000001234"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.m_text, c.m_expected) << c.m_name;
}

TEST(ToString, WritesTheAddressOfARealObject)
{
    const int object = 0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "0x%016" PRIXPTR,
                  reinterpret_cast<std::uintptr_t>(&object));
    EXPECT_EQ(to_string(&object), expected);
}

TEST(FromString, ParsesWholeTextsOnly)
{
    EXPECT_EQ(from_string<int>("42"), 42);
    EXPECT_EQ(from_string<int>(std::string("-7")), -7);
    EXPECT_EQ(from_string<float>("0.5"), 0.5f);
    EXPECT_EQ(from_string<double>("1e3"), 1000.0);
    EXPECT_EQ(from_string<size_t>("12"), 12u);
    EXPECT_EQ(from_string<foundation::uint8>("200"), 200);
    EXPECT_EQ(from_string<std::string>(" kept as is "), " kept as is ");

    struct Case
    {
        const char* m_name;
        const char* m_text;
    };
    const Case refused[] = {
        {"empty", ""},
        {"letters", "abc"},
        {"trailing letters", "12abc"},
        {"trailing blank", "12 "},
        {"two numbers", "1 2"},
        {"fraction", "1.5"},
        {"hexadecimal", "0x10"},
        {"overflow", "99999999999"},
    };
    for (const Case& c : refused)
        EXPECT_THROW(from_string<int>(c.m_text), foundation::ExceptionStringConversionError)
            << c.m_name;
    EXPECT_THROW(from_string<float>("nan"), foundation::ExceptionStringConversionError);
    EXPECT_THROW(from_string<foundation::uint8>("300"), foundation::ExceptionStringConversionError);
}

TEST(FromString, BoolAcceptsTheUsualWordsInAnyCase)
{
    for (const char* text : {"1", "true", "TRUE", "On", "yes"})
        EXPECT_TRUE(from_string<bool>(text)) << text;
    for (const char* text : {"0", "false", "False", "OFF", "no"})
        EXPECT_FALSE(from_string<bool>(text)) << text;
    for (const char* text : {"", "2", "y", "truth", " true"})
        EXPECT_THROW(from_string<bool>(text), foundation::ExceptionStringConversionError) << text;
}

TEST(PrettyScalar, WritesFixedDigitsAfterThePoint)
{
    EXPECT_EQ(foundation::pretty_scalar(3.14159), "3.1");
    EXPECT_EQ(foundation::pretty_scalar(100.0), "100.0");
    EXPECT_EQ(foundation::pretty_scalar(200.0 / 3.0), "66.7");
    EXPECT_EQ(foundation::pretty_scalar(0.0), "0.0");
    EXPECT_EQ(foundation::pretty_scalar(3.14159, 3), "3.142");
    EXPECT_EQ(foundation::pretty_scalar(2.5, 0), "2");
}
