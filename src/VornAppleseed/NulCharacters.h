#ifndef VORNAPPLESEED_NUL_CHARACTERS_H
#define VORNAPPLESEED_NUL_CHARACTERS_H

// Private to the library: NUL characters in the names and texts it hands to appleseed, shared by
// every module that refuses them. appleseed keeps names and texts as C strings, which end at the
// first NUL ("a\0b" would be stored as "a"), so such a text is refused, and every message that
// quotes one shows each NUL as the two characters \0, so that the message is not cut short there
// in turn.

#include <string>

namespace VornAppleseed
{
namespace NulCharacters
{

// True when `text` holds a NUL character. Inline: the shader network conversion asks it of every
// name it checks.
inline bool holds(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// `text` with every NUL written as the two characters \0 ("a\0b" gives a\0b, 4 characters).
std::string shown(const std::string& text);

// Throws Vorn::Exception "<what> \"<text>\" contains a NUL character.", the text shown(), when
// `text` holds a NUL; does nothing otherwise. `what` is quoted as it is.
void refuse(const char* what, const std::string& text);

} // namespace NulCharacters
} // namespace VornAppleseed

#endif // VORNAPPLESEED_NUL_CHARACTERS_H
