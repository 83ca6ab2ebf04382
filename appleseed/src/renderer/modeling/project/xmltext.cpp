#include "xmltext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace renderer
{
namespace xml_text
{

namespace
{

// The next character of UTF-8 text at `i`, advancing `i`; -1 for bytes that are not UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included).
long next_code_point(const std::string_view text, size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    size_t count;
    long code_point;
    long minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        count = 1;
        code_point = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        count = 2;
        code_point = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        count = 3;
        code_point = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return -1;
    for (size_t k = 0; k < count; ++k, ++i)
    {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return -1;
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF))
        return -1;
    return code_point;
}

// XML 1.0's Char production.
bool is_xml_char(const long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Throws unless XML 1.0 can hold `text` (once escaped); `where` names it in the message.
void require_writable(const std::string_view text, const std::string& where)
{
    for (size_t i = 0; i < text.size();)
    {
        const long c = next_code_point(text, i);
        if (c < 0)
            throw ExceptionUnwritableText(where + " holds bytes that are not UTF-8");
        if (!is_xml_char(c))
            throw ExceptionUnwritableText(where + " holds a character that XML 1.0 cannot hold");
    }
}

// Appends text, escaped for an attribute value or character data: markup characters as entity
// references, and tab, line feed and carriage return as character references, which readers
// would otherwise fold into spaces (in attributes) or line feeds.
void append_escaped(std::string& out, const std::string_view text, const std::string& where)
{
    require_writable(text, where);
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
            break;
        }
    }
}

template <typename T>
bool same_bits(const T a, const T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0 || (std::isnan(a) && std::isnan(b));
}

// Whether `text` reads back to `value` as a T.
template <typename T>
bool reads_back(const std::string& text, const T value)
{
    T read = 0;
    const char* const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, read);
    return result.ec == std::errc() && result.ptr == end && same_bits(read, value);
}

// `value` as `format` with `precision` writes it (printf's %.<precision>f or %.<precision>g), or,
// where that text loses bits, the shortest text that reads back to it; never the locale's.
template <typename T>
std::string exact_text(const T value, const std::chars_format format, const int precision)
{
    // Room for the 309 integer digits of the largest double and its decimals.
    char buffer[400];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer,
                                                static_cast<double>(value), format, precision);
    std::string text(buffer, result.ptr);
    if (reads_back(text, value))
        return text;
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string matrix_number(const double value)
{
    return exact_text(value, std::chars_format::fixed, 17);
}

std::string colour_number(const float value)
{
    return exact_text(value, std::chars_format::fixed, 9);
}

std::string time_number(const float value)
{
    // What a default stream (foundation::to_string) writes: %g, six significant digits.
    return exact_text(value, std::chars_format::general, 6);
}

void Writer::line(const std::string_view text)
{
    indent();
    m_text += text;
    m_text += '\n';
}

void Writer::start_tag(const char* name, const Attributes& attributes)
{
    indent();
    m_text += '<';
    m_text += name;
    for (const std::pair<const char*, std::string_view>& attribute : attributes)
    {
        m_text += ' ';
        m_text += attribute.first;
        m_text += "=\"";
        append_escaped(m_text, attribute.second,
                       std::string("the ") + attribute.first + " attribute of a <" + name +
                           "> element");
        m_text += '"';
    }
}

void Writer::open(const char* name, const Attributes& attributes)
{
    start_tag(name, attributes);
    m_text += ">\n";
    ++m_depth;
}

void Writer::close(const char* name)
{
    --m_depth;
    indent();
    m_text += "</";
    m_text += name;
    m_text += ">\n";
}

void Writer::empty(const char* name, const Attributes& attributes)
{
    start_tag(name, attributes);
    m_text += " />\n";
}

void Writer::text(const std::string_view text, const char* element)
{
    indent();
    append_escaped(m_text, text, std::string("the text of a <") + element + "> element");
    m_text += '\n';
}

void Writer::comment(const std::string_view text, const std::string& where)
{
    require_writable(text, where);
    if (text.find("--") != std::string_view::npos || (!text.empty() && text.back() == '-'))
        throw ExceptionUnwritableText(
            where + " holds \"--\" or ends in \"-\", which an XML comment cannot");
    indent();
    m_text += "<!-- ";
    m_text += text;
    m_text += " -->\n";
}

void Writer::numbers(const std::vector<std::string>& numbers, const size_t per_line)
{
    for (size_t i = 0; i < numbers.size(); i += per_line)
    {
        indent();
        for (size_t k = i; k < numbers.size() && k < i + per_line; ++k)
        {
            if (k > i)
                m_text += ' ';
            m_text += numbers[k];
        }
        m_text += '\n';
    }
}

} // namespace xml_text
} // namespace renderer
