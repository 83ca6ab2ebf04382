/*
 * Pins down the conversions between values and texts: to_string, from_string and pretty_scalar.
 * For to_string, functions build tables whose rows hold the finished text next to the expected
 * one, so that a single test body can compare values of many types. The from_string tests require
 * the whole text to be used up and expect an ExceptionStringConversionError otherwise.
 */
#include "foundation/utility/string.h"
#include "foundation/platform/types.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using foundation::from_string;
using foundation::to_string;

namespace
{

using TestUtils::operator<<;

// One text written by to_string and the text expected of it.
struct TextCase
{
    const char* name;
    // Converted in the table itself, because rows of one type could not hold an int, a bool and a
    // pointer as they are.
    std::string text;
    const char* expected;
};

// These calls run while the test cases are being registered, not in a test body, so an exception
// thrown by to_string would not show up as the failure of one row.
std::vector<TextCase> default_stream_cases()
{
    // The variable gives the null the type const char*. A null C string is written as "<null>",
    // whereas null pointers of other types are written as zeros in pointer_cases().
    const char* null_text = nullptr;
    // Floating-point values keep six significant digits: 1234567.0 becomes "1.23457e+06". Some
    // rows differ from a bare stream: bools are words instead of 1 and 0, and the 8-bit integers
    // are numbers instead of characters. The SizeT row needs a 64-bit size_t.
    return {
        {"FloatOne", to_string(1.0f), "1"},
        {"FloatHalf", to_string(0.5f), "0.5"},
        {"FloatTenth", to_string(0.1f), "0.1"},
        {"FloatThird", to_string(1.0f / 3.0f), "0.333333"},
        {"DoubleLarge", to_string(1234567.0), "1.23457e+06"},
        {"FloatTiny", to_string(1e-7f), "1e-07"},
        {"FloatHundredThousand", to_string(100000.0f), "100000"},
        {"FloatNegative", to_string(-0.25f), "-0.25"},
        {"FloatInfinity", to_string(std::numeric_limits<float>::infinity()), "inf"},
        {"IntNegative", to_string(-2), "-2"},
        {"SizeT", to_string(size_t(18446744073709551615u)), "18446744073709551615"},
        {"BoolTrue", to_string(true), "true"},
        {"BoolFalse", to_string(false), "false"},
        {"Int8", to_string(foundation::int8(-5)), "-5"},
        {"Uint8", to_string(foundation::uint8(200)), "200"},
        {"CString", to_string("text with spaces"), "text with spaces"},
        {"NullCString", to_string(null_text), "<null>"},
        {"StdString", to_string(std::string("as is")), "as is"},
    };
}

class ToStringDefaultStream : public testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(ToStringDefaultStream, WritesAsADefaultStream)
{
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToStringDefaultStream, testing::ValuesIn(default_stream_cases()),
                         TestUtils::CaseName());

namespace
{

// An integer type named explicitly with a literal 0, which is also a null pointer constant: the
// number is written, never an address.
std::vector<TextCase> explicit_integer_cases()
{
    using namespace foundation;
    // The lowest int64 comes from numeric_limits because it has no literal of its own: in
    // -9223372036854775808 the minus applies to a number that is already too large for the type.
    return {
        {"Int8Zero", to_string<int8>(0), "0"},
        {"Int16Zero", to_string<int16>(0), "0"},
        {"Int32Zero", to_string<int32>(0), "0"},
        {"Int64Zero", to_string<int64>(0), "0"},
        {"Uint8Zero", to_string<uint8>(0), "0"},
        {"Uint16Zero", to_string<uint16>(0), "0"},
        {"Uint32Zero", to_string<uint32>(0), "0"},
        {"Uint64Zero", to_string<uint64>(0), "0"},
        {"Int8Lowest", to_string<int8>(-128), "-128"},
        {"Int16Negative", to_string<int16>(-300), "-300"},
        {"Int64Lowest", to_string<int64>(std::numeric_limits<int64>::min()),
         "-9223372036854775808"},
        {"Uint8Highest", to_string<uint8>(255), "255"},
        {"Uint16Highest", to_string<uint16>(65535), "65535"},
        {"Uint32Highest", to_string<uint32>(4294967295u), "4294967295"},
        {"Uint64Highest", to_string<uint64>(std::numeric_limits<uint64>::max()),
         "18446744073709551615"},
    };
}

class ToStringExplicitInteger : public testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(ToStringExplicitInteger, WritesTheNumber)
{
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToStringExplicitInteger,
                         testing::ValuesIn(explicit_integer_cases()), TestUtils::CaseName());

namespace
{

// A pointer at a chosen address, of the pointer type the case names.
template <typename T>
T* at(const std::uintptr_t address)
{
    // The address need not belong to an object, since the pointer is only written out and never
    // dereferenced.
    return reinterpret_cast<T*>(address);
}

// Never defined, so that its row fails to compile if to_string starts to need the size of the type
// pointed to.
struct Opaque;

std::vector<TextCase> pointer_cases()
{
    // Sixteen digits are two for each byte of a 64-bit pointer. Shorter addresses are padded: 0x10
    // is written as fourteen zeros and then 10.
    return {
        {"VoidPointerEveryDigitUsed", to_string(at<void>(0xDEADBEEFDEAFBABEu)),
         "0xDEADBEEFDEAFBABE"},
        {"IntPointerZeroPadded", to_string(at<int>(0x10)), "0x0000000000000010"},
        {"ConstPointerUpperCase", to_string(at<const double>(0xabcdef)), "0x0000000000ABCDEF"},
        {"PointerToAnIncompleteType", to_string(at<Opaque>(0x7fff0000)), "0x000000007FFF0000"},
        {"NullVoidPointer", to_string(static_cast<void*>(nullptr)), "0x0000000000000000"},
        {"NullConstPointer", to_string(static_cast<const float*>(nullptr)), "0x0000000000000000"},
        {"PointerToPointer", to_string(at<int*>(0x1234)), "0x0000000000001234"},
        // A pointer type named explicitly is still a pointer, null or not.
        {"ExplicitPointerTypeOfNull", to_string<int*>(nullptr), "0x0000000000000000"},
        {"ExplicitConstVoidPointer", to_string<const void*>(at<void>(0xFF)), "0x00000000000000FF"},
        {"ExplicitConstPointerType", to_string<int* const>(at<int>(0xC0FFEE)),
         "0x0000000000C0FFEE"},
    };
}

class ToStringPointer : public testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(ToStringPointer, WritesPointersAsSixteenUpperCaseHexDigits)
{
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToStringPointer, testing::ValuesIn(pointer_cases()),
                         TestUtils::CaseName());

TEST(ToString, WritesTheAddressOfARealObject)
{
    const int object = 0;
    char expected[32];
    // PRIXPTR is the upper-case hexadecimal conversion that fits uintptr_t on the platform. The
    // text takes 19 characters of the buffer: "0x", 16 digits and the terminator.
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

    EXPECT_THROW(from_string<float>("nan"), foundation::ExceptionStringConversionError);
    // 300 is above the 255 a uint8 can hold and must be refused, not wrapped to 300 - 256 = 44.
    EXPECT_THROW(from_string<foundation::uint8>("300"), foundation::ExceptionStringConversionError);
}

namespace
{

struct RefusedIntCase
{
    const char* name;
    const char* text;
};

// "12abc", "12 ", "1 2", "1.5" and "0x10" begin with a readable int and are refused for what
// follows it. "99999999999" is all digits but too large for a 32-bit int.
const RefusedIntCase refused_int_cases[] = {
    {"Empty", ""},
    {"Letters", "abc"},
    {"TrailingLetters", "12abc"},
    {"TrailingBlank", "12 "},
    {"TwoNumbers", "1 2"},
    {"Fraction", "1.5"},
    {"Hexadecimal", "0x10"},
    {"Overflow", "99999999999"},
};

class FromStringRefusedInt : public testing::TestWithParam<RefusedIntCase>
{
};

} // namespace

TEST_P(FromStringRefusedInt, ParsesWholeTextsOnly)
{
    EXPECT_THROW(from_string<int>(GetParam().text), foundation::ExceptionStringConversionError);
}

INSTANTIATE_TEST_SUITE_P(Cases, FromStringRefusedInt, testing::ValuesIn(refused_int_cases),
                         TestUtils::CaseName());

namespace
{

// Three outcomes, since a plain bool could not say that a text is to be refused.
enum class BoolText
{
    True,
    False,
    Refused
};

struct BoolCase
{
    const char* name;
    const char* text;
    BoolText reads_as;
};

// Case is ignored, but the word must match whole: "y" and "truth" are refused, and so is " true",
// as blanks are not trimmed. "2" is refused too, not taken as true for being nonzero.
const BoolCase bool_cases[] = {
    {"One", "1", BoolText::True},
    {"True", "true", BoolText::True},
    {"TrueInCapitals", "TRUE", BoolText::True},
    {"OnCapitalised", "On", BoolText::True},
    {"Yes", "yes", BoolText::True},
    {"Zero", "0", BoolText::False},
    {"False", "false", BoolText::False},
    {"FalseCapitalised", "False", BoolText::False},
    {"OffInCapitals", "OFF", BoolText::False},
    {"No", "no", BoolText::False},
    {"Empty", "", BoolText::Refused},
    {"Two", "2", BoolText::Refused},
    {"Y", "y", BoolText::Refused},
    {"Truth", "truth", BoolText::Refused},
    {"LeadingBlank", " true", BoolText::Refused},
};

class FromStringBool : public testing::TestWithParam<BoolCase>
{
};

} // namespace

TEST_P(FromStringBool, BoolAcceptsTheUsualWordsInAnyCase)
{
    const BoolCase& c = GetParam();
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when BoolText grows.
    switch (c.reads_as)
    {
    case BoolText::True:
        EXPECT_TRUE(from_string<bool>(c.text));
        break;
    case BoolText::False:
        EXPECT_FALSE(from_string<bool>(c.text));
        break;
    case BoolText::Refused:
        EXPECT_THROW(from_string<bool>(c.text), foundation::ExceptionStringConversionError);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FromStringBool, testing::ValuesIn(bool_cases),
                         TestUtils::CaseName());

TEST(PrettyScalar, WritesFixedDigitsAfterThePoint)
{
    EXPECT_EQ(foundation::pretty_scalar(3.14159), "3.1");
    EXPECT_EQ(foundation::pretty_scalar(100.0), "100.0");
    EXPECT_EQ(foundation::pretty_scalar(200.0 / 3.0), "66.7");
    EXPECT_EQ(foundation::pretty_scalar(0.0), "0.0");
    EXPECT_EQ(foundation::pretty_scalar(3.14159, 3), "3.142");
    // 2.5 is exact in binary and so a true tie; the expected "2" shows it going to the even
    // neighbour, not up to 3.
    EXPECT_EQ(foundation::pretty_scalar(2.5, 0), "2");
}
