#include "VariableChecks.h"

#include "MessageText.h"

#include "Vorn/MessageHandler.h"

#include <cstdint>
#include <limits>

namespace
{

using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::MessageText::compose;

void warn(const OptionalVariable& variable, const std::string& message)
{
    VornAppleseed::Detail::warnUnder(variable.context, message);
}

void warnUnusable(const OptionalVariable& variable, const std::string& problem)
{
    warn(variable, compose("Variable \"", variable.name, "\" ", problem, " - not generating ",
                           variable.generated, "."));
}

std::string countProblem(size_t count, const char* what, size_t needed)
{
    return compose("has ", count, " ", what, " where ", needed, " are needed");
}

// Why `valueCount` values, read through `indices` when there are some, cannot give a value to
// each of the first `needed` elements; empty when they can.
std::string coverageProblem(size_t valueCount, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return valueCount < needed ? countProblem(valueCount, "values", needed) : std::string();
    }
    const std::vector<int>& positions = indices->readable();
    if (positions.size() < needed)
    {
        return countProblem(positions.size(), "indices", needed);
    }
    // Tested without an early exit, which lets the compiler test many indices at once; the
    // position is looked for only when there is one.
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
    for (size_t i = 0; outside && i < needed; ++i)
    {
        if (p[i] < 0 || size_t(p[i]) >= valueCount)
        {
            return compose("has index ", p[i], " at position ", i, " outside its ", valueCount,
                           " values");
        }
    }
    return std::string();
}

} // namespace

const VornScene::PrimitiveVariable*
VornAppleseed::Detail::findVariable(const VornScene::Primitive& primitive, const char* name)
{
    const auto it = primitive.variables.find(name);
    return it == primitive.variables.end() ? nullptr : &it->second;
}

const char* VornAppleseed::Detail::typeNameOf(const Vorn::Data* data)
{
    return data ? data->typeName() : "null";
}

void VornAppleseed::Detail::warnUnder(const char* context, const std::string& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, context, message);
}

void VornAppleseed::Detail::warnType(const OptionalVariable& variable, const Vorn::Data* data,
                                     const char* expected)
{
    warn(variable, compose("Variable \"", variable.name, "\" has unsupported type \"",
                           typeNameOf(data), "\" (expected ", expected, ")."));
}

bool VornAppleseed::Detail::hasInterpolation(const OptionalVariable& variable,
                                             const VornScene::PrimitiveVariable& found,
                                             Interpolations accepted, bool report)
{
    if (accepted.contains(found.interpolation))
    {
        return true;
    }
    if (report)
    {
        warn(variable, compose("Variable \"", variable.name,
                               "\" has unsupported interpolation type - not generating ",
                               variable.generated, "."));
    }
    return false;
}

bool VornAppleseed::Detail::holdsExactly(const OptionalVariable& variable,
                                         const VornScene::PrimitiveVariable& found,
                                         size_t valueCount, size_t needed, bool report)
{
    const size_t count = found.indices ? found.indices->readable().size() : valueCount;
    if (count == needed)
    {
        return true;
    }
    if (report)
    {
        warnUnusable(variable, countProblem(count, found.indices ? "indices" : "values", needed));
    }
    return false;
}

bool VornAppleseed::Detail::covers(const OptionalVariable& variable, size_t valueCount,
                                   const Vorn::IntVectorData* indices, size_t needed, bool report)
{
    const std::string problem = coverageProblem(valueCount, indices, needed);
    if (problem.empty())
    {
        return true;
    }
    if (report)
    {
        warnUnusable(variable, problem);
    }
    return false;
}

void VornAppleseed::Detail::warnChanged(const OptionalVariable& variable, const char* problem,
                                        const char* outcome, size_t changed, size_t made,
                                        std::optional<size_t> sample)
{
    const std::string from = sample ? compose(" of motion sample ", *sample) : std::string();
    warn(variable,
         compose("Variable \"", variable.name, "\"", from, " has values that ", problem, " - ",
                 changed, " of ", made, " ", variable.generated, " ", outcome, "."));
}
