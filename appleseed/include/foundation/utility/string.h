#pragma once

#include "foundation/core/exceptions/exception.h"
#include "foundation/platform/types.h"
#include "main/dllsymbol.h"

#include <cstdint>
#include <iomanip>
#include <ios>
#include <sstream>
#include <string>
#include <type_traits>

namespace foundation
{

// Principles: numbers become text exactly as a default-constructed std::stringstream writes them
// (six significant digits for floating-point values, no locale or flag changes), and text becomes
// numbers through the same stream, refusing any text that is not consumed whole.

// Thrown by from_string() for text that is not a value of the requested type.
class APPLESEED_DLLSYMBOL ExceptionStringConversionError : public Exception
{
public:
    ExceptionStringConversionError();
};

namespace impl
{

// What to_string() writes for a T that is not a pointer, and for one that is.
template <typename T, bool IsPointer>
struct ToString;

template <typename T>
struct ToString<T, false>
{
    static std::string to_string(const T& value)
    {
        std::stringstream sstr;
        sstr << value;
        return sstr.str();
    }
};

template <typename T>
struct ToString<T, true>
{
    static std::string to_string(const T& value)
    {
        std::stringstream sstr;
        sstr << "0x" << std::hex << std::uppercase << std::setw(16) << std::setfill('0')
             << static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
        return sstr.str();
    }
};

} // namespace impl

// Writes value into a default-constructed std::stringstream: 1.0f gives "1", 0.5f "0.5",
// 1234567.0 "1.23457e+06". Booleans give "true"/"false"; int8/uint8 print as numbers. Any pointer
// (T*, const T*, void*) gives "0x" and 16 upper-case hexadecimal digits, zero-padded whatever the
// pointer width: "0xDEADBEEFDEAFBABE"; null gives "0x0000000000000000". One template for all, so
// that an explicit integer type with a literal 0 (to_string<int8>(0)) writes the number "0".
template <typename T>
std::string to_string(const T& value)
{
    return impl::ToString<T, std::is_pointer<T>::value>::to_string(value);
}

template <>
inline std::string to_string(const bool& value)
{
    return value ? "true" : "false";
}

template <>
inline std::string to_string(const int8& value)
{
    return to_string(static_cast<int>(value));
}

template <>
inline std::string to_string(const uint8& value)
{
    return to_string(static_cast<unsigned int>(value));
}

// The string itself, or "<null>" for a null pointer.
APPLESEED_DLLSYMBOL std::string to_string(const char* value);
APPLESEED_DLLSYMBOL std::string to_string(char* value);

// Parses text with a std::stringstream (leading blanks are skipped); throws
// ExceptionStringConversionError unless the whole text was consumed. bool accepts 1/true/on/yes
// and 0/false/off/no in any case; std::string returns the text unchanged.
template <typename T>
T from_string(const std::string& s)
{
    // Small integers are read as numbers, not as characters.
    constexpr bool is_byte = std::is_same_v<T, int8> || std::is_same_v<T, uint8>;
    std::conditional_t<is_byte, int, T> value;
    std::istringstream sstr(s);
    sstr >> value;
    if (sstr.fail() || sstr.peek() != std::char_traits<char>::eof())
        throw ExceptionStringConversionError();
    if constexpr (is_byte)
    {
        if (static_cast<int>(static_cast<T>(value)) != value)
            throw ExceptionStringConversionError();
    }
    return static_cast<T>(value);
}

template <>
APPLESEED_DLLSYMBOL bool from_string(const std::string& s);

template <>
inline std::string from_string(const std::string& s)
{
    return s;
}

template <typename T>
T from_string(const char* s)
{
    return from_string<T>(std::string(s));
}

// Writes value in fixed notation with exactly `precision` digits after the point
// (3.14159 gives "3.1").
APPLESEED_DLLSYMBOL std::string pretty_scalar(const double value,
                                              const std::streamsize precision = 1);

} // namespace foundation
