#ifndef VORNAPPLESEED_TEST_CASE_NAME_H
#define VORNAPPLESEED_TEST_CASE_NAME_H

// Names for the rows of a table of cases. It needs nothing but the standard library, so that the
// toolkit's tests and the bundled appleseed layer's tests can share it with the library's.

#include <ostream>
#include <string>
#include <type_traits>

namespace TestUtils
{

// Names the instances of a table of cases after the rows' `name` member, so that a failure says
// which row failed.
struct CaseName
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};

// Prints a row of a table of cases (a struct whose `name` is a C string) as its name; bring it
// into the namespace of the rows with `using TestUtils::operator<<;` so that GoogleTest finds it.
template <typename Case, typename = std::enable_if_t<
                             std::is_same_v<std::decay_t<decltype(Case::name)>, const char*>>>
std::ostream& operator<<(std::ostream& stream, const Case& c)
{
    return stream << c.name;
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_CASE_NAME_H
