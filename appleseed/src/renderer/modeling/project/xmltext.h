#pragma once

// Private to the layer: the XML text of a project file, built in memory as appleseed's writer lays
// it out (four spaces a level, empty elements closed with " />"), with the numbers written as it
// writes them and every text checked to be one that an XML 1.0 reader takes back as it was.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renderer
{
namespace xml_text
{

// Text that no XML 1.0 document can hold as it is (bytes that are not UTF-8, or a character that
// XML 1.0 cannot hold, which all control characters but tab, line feed and carriage return are),
// or that a comment cannot; the message says which (and never shows the text itself, which may be
// anything).
class ExceptionUnwritableText : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A matrix element: 17 decimals, or the shortest text that reads back to `value` where those
// would not.
std::string matrix_number(const double value);

// A colour value or alpha: 9 decimals, or the shortest text that reads back to `value` where
// those would not.
std::string colour_number(const float value);

// A transform time: the text of foundation::to_string (six significant digits, as a default
// stream writes it, whatever the global locale), or the shortest text that reads back to `value`
// where that would not.
std::string time_number(const float value);

typedef std::vector<std::pair<const char*, std::string_view>> Attributes;

class Writer
{
public:
    // A line of its own, at the current indentation, as it is (no escaping).
    void line(const std::string_view text);

    // <name attributes...> and one level deeper, until close(name).
    void open(const char* name, const Attributes& attributes = Attributes());
    void close(const char* name);

    // <name attributes... />
    void empty(const char* name, const Attributes& attributes = Attributes());

    // A line of character data, escaped; `element` names where it stands in error messages.
    void text(const std::string_view text, const char* element);

    // <!-- text --> on a line of its own: a comment cannot escape, so text that one cannot hold
    // ("--", a last '-', or what text() refuses) is refused; `where` names it in the message.
    void comment(const std::string_view text, const std::string& where);

    // numbers[i], `per_line` a line, separated by spaces.
    void numbers(const std::vector<std::string>& numbers, const size_t per_line);

    const std::string& str() const { return m_text; }

private:
    // Four spaces a level.
    void indent() { m_text.append(4 * m_depth, ' '); }
    void start_tag(const char* name, const Attributes& attributes);

    std::string m_text;
    size_t m_depth = 0;
};

} // namespace xml_text
} // namespace renderer
