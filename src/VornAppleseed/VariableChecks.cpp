#include "VariableChecks.h"

#include "Vorn/MessageHandler.h"

#include <boost/format.hpp>

#include <cstdint>
#include <limits>

namespace
{

using VornAppleseed::Detail::OptionalVariable;

void warn(const OptionalVariable& variable, const boost::format& message)
{
    VornAppleseed::Detail::warnUnder(variable.context, message);
}

void warnUnusable(const OptionalVariable& variable, const std::string& problem)
{
    warn(variable, boost::format("Variable \"%1%\" %2% - not generating %3%.") % variable.name %
                       problem % variable.generated);
}

std::string countProblem(size_t count, const char* what, size_t needed)
{
    return str(boost::format("has %1% %2% where %3% are needed") % count % what % needed);
}

// True when `valueCount` values, read through `indices` when there are some, give a value to each
// of the first `needed` elements. No text is made: nearly every check passes, and the text of a
// failure is made only when it is sent.
bool coverageHolds(size_t valueCount, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return valueCount >= needed;
    }
    const std::vector<int>& positions = indices->readable();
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

// Why `valueCount` values, read through `indices` when there are some, cannot give a value to
// each of the first `needed` elements. Precondition: coverageHolds() is false for them.
std::string coverageProblem(size_t valueCount, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return countProblem(valueCount, "values", needed);
    }
    const std::vector<int>& positions = indices->readable();
    if (positions.size() < needed)
    {
        return countProblem(positions.size(), "indices", needed);
    }
    const int* p = positions.data();
    size_t i = 0;
    while (p[i] >= 0 && size_t(p[i]) < valueCount)
    {
        ++i;
    }
    return str(boost::format("has index %1% at position %2% outside its %3% values") % p[i] % i %
               valueCount);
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

void VornAppleseed::Detail::warnUnder(const char* context, const boost::format& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, context, message);
}

void VornAppleseed::Detail::warnType(const OptionalVariable& variable, const Vorn::Data* data,
                                     const char* expected)
{
    warn(variable, boost::format("Variable \"%1%\" has unsupported type \"%2%\" (expected %3%).") %
                       variable.name % typeNameOf(data) % expected);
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
        warn(variable, boost::format("Variable \"%1%\" has unsupported interpolation type - not "
                                     "generating %2%.") %
                           variable.name % variable.generated);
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
    if (coverageHolds(valueCount, indices, needed))
    {
        return true;
    }
    if (report)
    {
        warnUnusable(variable, coverageProblem(valueCount, indices, needed));
    }
    return false;
}

void VornAppleseed::Detail::warnChanged(const OptionalVariable& variable, const char* problem,
                                        const char* outcome, size_t changed, size_t made,
                                        std::optional<size_t> sample)
{
    const std::string from =
        sample ? str(boost::format(" of motion sample %1%") % *sample) : std::string();
    warn(variable, boost::format("Variable \"%1%\"%2% has values that %3% - %4% of %5% %6% %7%.") %
                       variable.name % from % problem % changed % made % variable.generated %
                       outcome);
}
