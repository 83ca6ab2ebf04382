#ifndef VORNAPPLESEED_PARAMETER_TEXT_H
#define VORNAPPLESEED_PARAMETER_TEXT_H

// Private to the library: the text of parameter values as appleseed's foundation::to_string
// writes numbers, shared by the parameter conversions and the entity models' inputs.

#include "MessageText.h"

#include <cstddef>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace VornAppleseed
{
namespace ParameterText
{

// The text being built for one parameter. Numbers must read exactly as a default-constructed
// standard stream writes them: in the classic locale that is printf's "%.6g" of the value (a float
// widened to double first), and decimal integers, which std::to_chars writes without the
// stream's locale and buffer machinery (and without the caches its facets fill, unguarded, on
// first use, so that conversions may write numbers on any number of threads at once). Any other
// global locale may group digits or change the decimal point, so then the text is written
// through a stream after all.
class Text
{
public:
    Text()
    {
        if (std::locale() != std::locale::classic())
        {
            m_stream.emplace();
        }
    }

    void reserve(size_t size)
    {
        if (!m_stream)
        {
            m_text.reserve(size);
        }
    }

    Text& operator<<(std::string_view text)
    {
        if (m_stream)
        {
            *m_stream << text;
        }
        else
        {
            m_text += text;
        }
        return *this;
    }

    Text& operator<<(char c) { return *this << std::string_view(&c, 1); }

    Text& operator<<(float value)
    {
        // Widening first keeps the text independent of how a stream would treat floats.
        if (m_stream)
        {
            *m_stream << static_cast<double>(value);
            return *this;
        }
        MessageText::append(m_text, static_cast<double>(value));
        return *this;
    }

    Text& operator<<(double value)
    {
        if (m_stream)
        {
            *m_stream << value;
            return *this;
        }
        MessageText::append(m_text, value);
        return *this;
    }

    Text& operator<<(int value)
    {
        if (m_stream)
        {
            *m_stream << value;
            return *this;
        }
        MessageText::append(m_text, value);
        return *this;
    }

    std::string str() { return m_stream ? m_stream->str() : std::move(m_text); }

private:
    std::string m_text;
    std::optional<std::ostringstream> m_stream;
};

} // namespace ParameterText
} // namespace VornAppleseed

#endif // VORNAPPLESEED_PARAMETER_TEXT_H
