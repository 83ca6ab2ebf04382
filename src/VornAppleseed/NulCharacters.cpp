/*
 * Refuses texts that hold a NUL character, quoting them with each NUL spelled out.
 */
#include "NulCharacters.h"

#include "Vorn/Exception.h"

std::string VornAppleseed::NulCharacters::shown(const std::string& text)
{
    std::string result;
    // Exact for a text without NULs; each NUL makes the result one character longer.
    result.reserve(text.size());
    for (const char c : text)
    {
        if (c == '\0')
        {
            result += "\\0";
        }
        else
        {
            result += c;
        }
    }
    return result;
}

void VornAppleseed::NulCharacters::refuse(const char* what, const std::string& text)
{
    if (holds(text))
    {
        throw Vorn::Exception(std::string(what) + " \"" + shown(text) +
                              "\" contains a NUL character.");
    }
}
