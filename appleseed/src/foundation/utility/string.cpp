/*
 * Converts values to and from text, and defines the exceptions that report a failed conversion.
 */
#include "foundation/utility/string.h"

#include "foundation/core/exceptions/exception.h"

#include <algorithm>
#include <cctype>
#include <iomanip>

namespace foundation
{

Exception::Exception(const char* what) : m_what(what) {}

const char* Exception::what() const noexcept
{
    return m_what.c_str();
}

ExceptionStringConversionError::ExceptionStringConversionError()
    : Exception("string conversion error")
{
}

std::string to_string(const char* value)
{
    return value ? value : "<null>";
}

std::string to_string(char* value)
{
    // The cast selects the const char* overload; without it the call would not reach the null
    // handling there.
    return to_string(static_cast<const char*>(value));
}

template <>
bool from_string(const std::string& s)
{
    std::string lower(s);
    // tolower() is undefined for negative values, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "1" || lower == "true" || lower == "on" || lower == "yes")
        return true;
    if (lower == "0" || lower == "false" || lower == "off" || lower == "no")
        return false;
    // The whole text must match: " true" with a leading space ends up here.
    throw ExceptionStringConversionError();
}

std::string pretty_scalar(const double value, const std::streamsize precision)
{
    std::stringstream sstr;
    // Fixed notation makes precision the number of decimals: 1.5 with 2 gives "1.50".
    sstr << std::fixed << std::setprecision(static_cast<int>(precision)) << value;
    return sstr.str();
}

} // namespace foundation
