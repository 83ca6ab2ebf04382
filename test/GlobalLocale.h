#pragma once

#include <locale>
#include <string>

namespace test_locale
{

// A locale that groups digits in threes with a full stop and writes a decimal comma, as German
// does: 1234567.5 reads 1.234.567,5.
class GroupingNumpunct : public std::numpunct<char>
{
protected:
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// Sets the global C++ locale for as long as it lives.
class GlobalLocale
{
public:
    explicit GlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(m_previous); }

    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    const std::locale m_previous;
};

} // namespace test_locale
