/*
 * Words the warnings about optional primitive variables that are left out or cleaned, and looks
 * variables up by name. The refuse functions are the failing side of the inline checks in the
 * header: they return false, so that a check can end in a call to one, and they build a text only
 * when asked to report. Texts pass through warn() to warnUnder(), which hands them to Vorn::msg at
 * warning level. No state is kept between calls.
 */
#include "VariableChecks.h"

#include "MessageText.h"

#include "Vorn/MessageHandler.h"

namespace
{

using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::MessageText::compose;

void warn(const OptionalVariable& variable, const std::string& message)
{
    VornAppleseed::Detail::warnUnder(variable.context, message);
}

// `problem` is the middle of the sentence and starts with its verb, as countProblem() and
// coverageProblem() write it: "has 8 values where 9 are needed".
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
// each of the first `needed` elements. Precondition: coverageHolds() is false for them.
std::string coverageProblem(size_t valueCount, const std::vector<int>* indices, size_t needed)
{
    // The cases follow the order of coverageHolds(), so that the text names the failure that made
    // it false.
    if (!indices)
    {
        return countProblem(valueCount, "values", needed);
    }
    const std::vector<int>& positions = *indices;
    if (positions.size() < needed)
    {
        return countProblem(positions.size(), "indices", needed);
    }
    // The scan has no bound of its own: the precondition puts an outside index among the first
    // `needed`, and the loop stops there. Indices 0, 5, -1 into 4 values stop it at position 1
    // with index 5.
    const int* p = positions.data();
    size_t i = 0;
    while (p[i] >= 0 && size_t(p[i]) < valueCount)
    {
        ++i;
    }
    return compose("has index ", p[i], " at position ", i, " outside its ", valueCount, " values");
}

} // namespace

const VornScene::PrimitiveVariable*
VornAppleseed::Detail::findVariable(const VornScene::Primitive& primitive, const char* name)
{
    // The pointer returned leads into the primitive's own map, so it lasts only as long as that
    // entry does.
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

bool VornAppleseed::Detail::refuseInterpolation(const OptionalVariable& variable, bool report)
{
    if (report)
    {
        warn(variable, compose("Variable \"", variable.name,
                               "\" has unsupported interpolation type - not generating ",
                               variable.generated, "."));
    }
    return false;
}

bool VornAppleseed::Detail::refuseCount(const OptionalVariable& variable, size_t count,
                                        bool indexed, size_t needed, bool report)
{
    if (report)
    {
        warnUnusable(variable, countProblem(count, indexed ? "indices" : "values", needed));
    }
    return false;
}

bool VornAppleseed::Detail::refuseCoverage(const OptionalVariable& variable, size_t valueCount,
                                           const std::vector<int>* indices, size_t needed,
                                           bool report)
{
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
    // Empty without a sample, so that the sentence runs straight on from the variable's name.
    const std::string from = sample ? compose(" of motion sample ", *sample) : std::string();
    warn(variable,
         compose("Variable \"", variable.name, "\"", from, " has values that ", problem, " - ",
                 changed, " of ", made, " ", variable.generated, " ", outcome, "."));
}
