#ifndef VORNAPPLESEED_MESSAGE_TEXT_H
#define VORNAPPLESEED_MESSAGE_TEXT_H

// Private to the library: the texts of its warnings and refusals, put together by string appends,
// with numbers written by std::to_chars exactly as a stream in the classic locale writes them:
// integers in decimal, floating-point values widened to double in general notation with six
// significant digits. No stream or locale takes part, so a text reads the same under every
// global locale, and building one fills none of the caches that the standard streams' facets
// fill lazily, and unguarded, on first use: conversions may warn and refuse on any number of
// threads at once.

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace VornAppleseed
{
namespace MessageText
{

inline void append(std::string& text, std::string_view part)
{
    text += part;
}

inline void append(std::string& text, char part)
{
    text += part;
}

// Characters are appended as characters, by the overload above, and bools are not taken.
template <typename Integer,
          std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
void append(std::string& text, Integer part)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), part);
    text.append(digits, end.ptr);
}

// Infinities and not-a-number as printf writes them: "inf", "-inf", "nan", "-nan".
inline void append(std::string& text, double part)
{
    char digits[32];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof(digits), part, std::chars_format::general, 6);
    text.append(digits, end.ptr);
}

// The parts, each appended as above, in order: compose("face ", 3, " at ", 2.5f) gives
// "face 3 at 2.5".
template <typename... Parts>
std::string compose(const Parts&... parts)
{
    std::string text;
    (append(text, parts), ...);
    return text;
}

} // namespace MessageText
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESSAGE_TEXT_H
