#ifndef VORN_INTERNEDSTRING_H
#define VORN_INTERNEDSTRING_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

// An immutable string held once per process: equal texts share one stored copy, so equality and
// hashing compare a pointer. Interning takes a lock and may be called from any thread; the stored
// texts live until the process ends.

namespace Vorn
{

class InternedString
{
public:
    // The empty string.
    InternedString();
    // A null pointer gives the empty string.
    InternedString(const char* value);
    InternedString(const std::string& value);

    const std::string& string() const;
    const char* c_str() const;
    size_t size() const;
    operator const std::string&() const;

    friend bool operator==(const InternedString& a, const InternedString& b)
    {
        return a.m_value == b.m_value;
    }
    friend bool operator!=(const InternedString& a, const InternedString& b)
    {
        return a.m_value != b.m_value;
    }
    // By text, so that ordered containers are alphabetical.
    friend bool operator<(const InternedString& a, const InternedString& b);

private:
    friend struct std::hash<InternedString>;
    const std::string* m_value;
};

bool operator<(const InternedString& a, const InternedString& b);

// Writes the text.
std::ostream& operator<<(std::ostream& stream, const InternedString& value);

} // namespace Vorn

template <>
struct std::hash<Vorn::InternedString>
{
    size_t operator()(const Vorn::InternedString& value) const noexcept
    {
        return std::hash<const std::string*>()(value.m_value);
    }
};

#endif // VORN_INTERNEDSTRING_H
