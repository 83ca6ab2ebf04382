#include "CurvesVariables.h"

#include "CurvesConversion.h"
#include "ValueCleanup.h"
#include "VariableChecks.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/TypedData.h"

#include <optional>
#include <type_traits>

namespace
{

using VornAppleseed::CurvesAlgo::Detail::Channel;
using VornAppleseed::CurvesAlgo::Detail::Spread;
using VornAppleseed::Detail::countChanges;
using VornAppleseed::Detail::covers;
using VornAppleseed::Detail::CurvesWarningContext;
using VornAppleseed::Detail::dataOfType;
using VornAppleseed::Detail::findVariable;
using VornAppleseed::Detail::hasInterpolation;
using VornAppleseed::Detail::indexValues;
using VornAppleseed::Detail::Interpolations;
using VornAppleseed::Detail::OpacityClamp;
using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::Detail::warnCleaned;
using VornAppleseed::Detail::WidthCleanup;
using VornScene::PrimitiveVariable;

// Stands for the clean-up of values that are stored as given (colours).
struct KeepValues
{
};

// A variable as the channels read it: its warnings' names, the data types it may hold (vector
// data of T, or one T), and the interpolations it takes.
struct ChannelVariable
{
    OptionalVariable variable;
    const char* expected;
    Interpolations accepted;
};

constexpr ChannelVariable Widths = {
    {CurvesWarningContext, "width", "widths"},
    "FloatVectorData or FloatData",
    {PrimitiveVariable::Constant, PrimitiveVariable::Vertex, PrimitiveVariable::Varying}};
constexpr ChannelVariable Colours = {{CurvesWarningContext, "Cs", "colours"},
                                     "Color3fVectorData or Color3fData",
                                     {PrimitiveVariable::Constant, PrimitiveVariable::Uniform,
                                      PrimitiveVariable::Vertex, PrimitiveVariable::Varying}};
constexpr ChannelVariable Opacities = {{CurvesWarningContext, "Os", "opacities"},
                                       "FloatVectorData or FloatData",
                                       {PrimitiveVariable::Constant, PrimitiveVariable::Uniform,
                                        PrimitiveVariable::Vertex, PrimitiveVariable::Varying}};

Spread spreadOf(PrimitiveVariable::Interpolation interpolation)
{
    switch (interpolation)
    {
    case PrimitiveVariable::Uniform:
        return Spread::Uniform;
    case PrimitiveVariable::Vertex:
        return Spread::Vertex;
    case PrimitiveVariable::Varying:
        return Spread::Varying;
    default:
        return Spread::Constant;
    }
}

// The values of a variable's data, where they are.
template <typename T>
struct Values
{
    const T* data;
    size_t count;
};

// The values of `found`: vector data of T, or a single T; none, after the type warning, for any
// other data.
template <typename T>
std::optional<Values<T>> channelValues(const ChannelVariable& kind, const PrimitiveVariable& found)
{
    if (const auto* vector =
            dataOfType<Vorn::TypedData<std::vector<T>>>(kind.variable, found, kind.expected, false))
    {
        return Values<T>{vector->readable().data(), vector->readable().size()};
    }
    if (const auto* single = dataOfType<Vorn::TypedData<T>>(kind.variable, found, kind.expected))
    {
        return Values<T>{&single->readable(), 1};
    }
    return std::nullopt;
}

// Fills `channel` from the variable of `kind`, when it is usable, and cleans its values with
// `Cleanup`: the values are read where they are unless they are indexed or some need cleaning,
// and then copied once, one per element of the spread.
template <typename Cleanup, typename T>
void fillChannel(Channel<T>& channel, const VornScene::CurvesPrimitive& curves,
                 const ChannelVariable& kind)
{
    const PrimitiveVariable* found = findVariable(curves, kind.variable.name);
    if (!found)
    {
        return;
    }
    const std::optional<Values<T>> values = channelValues<T>(kind, *found);
    if (!values || !hasInterpolation(kind.variable, *found, kind.accepted))
    {
        return;
    }
    const size_t needed = curves.variableSize(found->interpolation);
    const Vorn::IntVectorData* indices = found->indices.get();
    if (!covers(kind.variable, values->count, indexValues(*found), needed))
    {
        return;
    }
    bool cleans = false;
    if constexpr (!std::is_same_v<Cleanup, KeepValues>)
    {
        const Cleanup counted = countChanges<Cleanup>(values->data, values->count);
        warnCleaned(kind.variable, counted, values->count);
        cleans = counted.reported != 0;
    }

    channel.spread = spreadOf(found->interpolation);
    if (!indices && !cleans)
    {
        channel.values = values->data;
        return;
    }
    const int* positions = indices ? indices->readable().data() : nullptr;
    channel.owned.reserve(needed);
    for (size_t e = 0; e < needed; ++e)
    {
        const T& value = values->data[positions ? size_t(positions[e]) : e];
        if constexpr (std::is_same_v<Cleanup, KeepValues>)
        {
            channel.owned.push_back(value);
        }
        else
        {
            channel.owned.push_back(Cleanup()(value));
        }
    }
    channel.values = channel.owned.data();
}

} // namespace

VornAppleseed::CurvesAlgo::Detail::Channels::Channels(const VornScene::CurvesPrimitive& curves)
{
    fillChannel<WidthCleanup>(widths, curves, Widths);
    fillChannel<KeepValues>(colours, curves, Colours);
    fillChannel<OpacityClamp>(opacities, curves, Opacities);
}
