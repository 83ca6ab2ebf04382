#ifndef VORNAPPLESEED_VARIABLE_CHECKS_H
#define VORNAPPLESEED_VARIABLE_CHECKS_H

// Private to the library: the checks that an optional primitive variable can be converted, made
// once before any value is pushed so that the loops need no checks, and the warnings that leave
// it out. They know nothing of the primitive but its variables and the counts the caller asks
// for, so every geometry conversion words its warnings alike:
// - "Variable \"<name>\" has unsupported type \"<type name>\" (expected <type>)."
// - "Variable \"<name>\" has unsupported interpolation type - not generating <what>."
// - "Variable \"<name>\" has <k> values where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has <k> indices where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has index <i> at position <p> outside its <n> values - not generating
//   <what>."
// - "Variable \"<name>\"[ of motion sample <i>] has values that <problem> - <k> of <n> <what>
//   <outcome>." (after a clean-up, see ValueCleanup.h)

#include "VornScene/Primitive.h"
#include "VornScene/PrimitiveVariable.h"

#include "Vorn/TypedData.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace VornAppleseed
{
namespace Detail
{

// An optional variable of a conversion as its warnings name it: the message context they are sent
// under (at warning level), the variable's name, and the word for what the conversion makes of
// its values ("uvs", "normals", "widths").
struct OptionalVariable
{
    const char* context;
    const char* name;
    const char* generated;
};

// A set of interpolations.
class Interpolations
{
public:
    constexpr Interpolations(
        std::initializer_list<VornScene::PrimitiveVariable::Interpolation> list)
    {
        for (const VornScene::PrimitiveVariable::Interpolation interpolation : list)
        {
            m_bits |= 1u << unsigned(interpolation);
        }
    }

    constexpr bool contains(VornScene::PrimitiveVariable::Interpolation interpolation) const
    {
        return (m_bits >> unsigned(interpolation)) & 1u;
    }

private:
    unsigned m_bits = 0;
};

// The variable `name` of `primitive`; null when there is none.
const VornScene::PrimitiveVariable* findVariable(const VornScene::Primitive& primitive,
                                                 const char* name);

// The run-time type name of `data`, "null" for none.
const char* typeNameOf(const Vorn::Data* data);

// Sends `message` at warning level under `context`, as every warning below is sent under its
// variable's: for what a conversion reports of a primitive besides its variables (its topology).
void warnUnder(const char* context, const std::string& message);

void warnType(const OptionalVariable& variable, const Vorn::Data* data, const char* expected);

// The data of `found` as a `Typed` (an is-a test); null when it is not, after the type warning,
// naming `expected`, when `report`.
template <typename Typed>
const Typed* dataOfType(const OptionalVariable& variable, const VornScene::PrimitiveVariable& found,
                        const char* expected, bool report = true)
{
    const Typed* data = Vorn::runTimeCast<Typed>(found.data.get());
    if (!data && report)
    {
        warnType(variable, found.data.get(), expected);
    }
    return data;
}

// The failures of the three checks below: false, after the warning that says why when `report`.
// Out of line, and only they make texts: the checks themselves are inline, since every
// conversion makes them of every variable, and nearly all of them pass.
bool refuseInterpolation(const OptionalVariable& variable, bool report);
bool refuseCount(const OptionalVariable& variable, size_t count, bool indexed, size_t needed,
                 bool report);
bool refuseCoverage(const OptionalVariable& variable, size_t valueCount,
                    const std::vector<int>* indices, size_t needed, bool report);

// The index array of `found` as the checks below take it: its values, or null for none.
inline const std::vector<int>* indexValues(const VornScene::PrimitiveVariable& found)
{
    return found.indices ? &found.indices->readable() : nullptr;
}

// True when the interpolation of `found` is one of `accepted`; false otherwise, after the
// interpolation warning when `report`.
inline bool hasInterpolation(const OptionalVariable& variable,
                             const VornScene::PrimitiveVariable& found, Interpolations accepted,
                             bool report = true)
{
    return accepted.contains(found.interpolation) || refuseInterpolation(variable, report);
}

// True when a variable of `count` indices (`indexed`) or values (not) holds exactly `needed`;
// false otherwise, after the warning naming both counts when `report`.
inline bool holdsExactly(const OptionalVariable& variable, size_t count, bool indexed,
                         size_t needed, bool report = true)
{
    return count == needed || refuseCount(variable, count, indexed, needed, report);
}

// True when `valueCount` values, read through `indices` when there are some, give a value to each
// of the first `needed` elements: enough values, or enough indices all within the values. Makes
// no text.
inline bool coverageHolds(size_t valueCount, const std::vector<int>* indices, size_t needed)
{
    if (!indices)
    {
        return valueCount >= needed;
    }
    const std::vector<int>& positions = *indices;
    if (positions.size() < needed)
    {
        return false;
    }
    // Tested without an early exit, which lets the compiler test many indices at once.
    // Read as unsigned, a negative index is 2^31 or more: one comparison with a limit of at
    // most 2^31 catches both kinds.
    const std::uint32_t limit = valueCount > std::uint32_t(std::numeric_limits<int>::max())
                                    ? std::uint32_t(1) << 31
                                    : std::uint32_t(valueCount);
    unsigned outside = 0;
    const int* p = positions.data();
    for (size_t i = 0; i < needed; ++i)
    {
        outside |= unsigned(std::uint32_t(p[i]) >= limit);
    }
    return outside == 0;
}

// coverageHolds(valueCount, indices, needed); false otherwise, after the warning that names the
// first problem when `report`.
inline bool covers(const OptionalVariable& variable, size_t valueCount,
                   const std::vector<int>* indices, size_t needed, bool report = true)
{
    return coverageHolds(valueCount, indices, needed) ||
           refuseCoverage(variable, valueCount, indices, needed, report);
}

// The warning that `changed` of the `made` values of `variable` were `problem` and were
// `outcome`; `sample` names the motion sample they came from, where a conversion has several.
void warnChanged(const OptionalVariable& variable, const char* problem, const char* outcome,
                 size_t changed, size_t made, std::optional<size_t> sample);

// The one warning of a clean-up (a function object with a count `reported` and the texts
// `Problem` and `Outcome`, such as Normaliser) after it made `made` values of `variable`; none
// when it reported none.
template <typename Cleanup>
void warnCleaned(const OptionalVariable& variable, const Cleanup& cleanup, size_t made,
                 std::optional<size_t> sample = std::nullopt)
{
    if (cleanup.reported != 0)
    {
        warnChanged(variable, Cleanup::Problem, Cleanup::Outcome, cleanup.reported, made, sample);
    }
}

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_VARIABLE_CHECKS_H
