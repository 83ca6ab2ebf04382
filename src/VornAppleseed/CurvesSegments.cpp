#include "CurvesSegments.h"

#include "AlwaysInline.h"
#include "CurvesVariables.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/TypedData.h"

#include "foundation/math/beziercurve.h"
#include "renderer/api/object.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace
{

using VornAppleseed::CurvesAlgo::Detail::Channel;
using VornAppleseed::CurvesAlgo::Detail::Channels;
using VornAppleseed::CurvesAlgo::Detail::Shape;
using VornAppleseed::CurvesAlgo::Detail::Spread;

using Point = renderer::Curve3Type::VectorType;
using Colour = renderer::Curve3Type::ColorType;

// Where the values of one channel for one curve are: one per vertex of the curve, one for all its
// control points (its own, Uniform, or the Constant one), or one per segment end of the curve. As a
// template argument, Any stands for a reading tested at run time.
enum class Reading
{
    PerVertex,
    Single,
    PerEnd,
    Any,
};

Reading readingOf(Spread spread)
{
    switch (spread)
    {
    case Spread::Vertex:
        return Reading::PerVertex;
    case Spread::Varying:
        return Reading::PerEnd;
    case Spread::Constant:
    case Spread::Uniform:
        break;
    }
    return Reading::Single;
}

template <typename T>
struct CurveValues
{
    const T* values;
    Reading reading;
};

template <typename T>
VORN_ALWAYS_INLINE inline CurveValues<T> curveValues(const Channel<T>& channel, size_t curve,
                                                     size_t firstVertex, size_t firstEnd)
{
    switch (channel.spread)
    {
    case Spread::Uniform:
        return {channel.values + curve, Reading::Single};
    case Spread::Vertex:
        return {channel.values + firstVertex, Reading::PerVertex};
    case Spread::Varying:
        return {channel.values + firstEnd, Reading::PerEnd};
    case Spread::Constant:
        break;
    }
    return {channel.values, Reading::Single};
}

// The vertices of a window: on an open curve N neighbours from `first`, on a periodic one
// `vertices`, which wrap around.
template <size_t N, bool Periodic>
struct Window
{
    size_t first;
    size_t vertices[N];

    VORN_ALWAYS_INLINE size_t operator[](size_t i) const
    {
        return Periodic ? vertices[i] : first + i;
    }
};

VORN_ALWAYS_INLINE inline float asStored(float value)
{
    return value;
}

VORN_ALWAYS_INLINE inline Colour asStored(const Imath::Color3f& value)
{
    return Colour(value.x, value.y, value.z);
}

// The outer values of windows made from Varying runs, as they are.
struct AsExtrapolated
{
    template <typename T>
    VORN_ALWAYS_INLINE T operator()(const T& value) const
    {
        return value;
    }
};

// The outer widths of windows made from Varying runs: appleseed takes no negative width.
struct PushableWidth
{
    VORN_ALWAYS_INLINE float operator()(float width) const
    {
        return std::min(std::max(width, 0.0f), std::numeric_limits<float>::max());
    }
};

// The single value of one curve's channel, at every control point of its windows.
template <size_t N, typename T, typename Out>
VORN_ALWAYS_INLINE inline void fillSingle(const CurveValues<T>& channel, Out (&out)[N])
{
    const Out value = asStored(channel.values[0]);
    for (size_t i = 0; i < N; ++i)
    {
        out[i] = value;
    }
}

// The values of one curve's channel, read as `R` says, at the control points of `window`, of shape
// `S`, between the curve's segment ends `start` and `end`: a Varying run from a to b as the window
// that gives it, the outer values extrapolated where the object converts the window, and passed
// through `Outer`.
template <Shape S, typename Outer, Reading R, size_t N, bool Periodic, typename T, typename Out>
VORN_ALWAYS_INLINE inline void fillWindow(const CurveValues<T>& channel,
                                          const Window<N, Periodic>& window, size_t start,
                                          size_t end, Out (&out)[N])
{
    const T* values = channel.values;
    const Reading reading = R == Reading::Any ? channel.reading : R;
    if (reading == Reading::PerVertex)
    {
        for (size_t i = 0; i < N; ++i)
        {
            out[i] = asStored(values[window[i]]);
        }
        return;
    }
    // A known single value is filled in once per curve, by fillSingle().
    if (R == Reading::Single)
    {
        return;
    }
    if (reading == Reading::Single)
    {
        fillSingle(channel, out);
        return;
    }
    const T& a = values[start];
    const T& b = values[end];
    if constexpr (S == Shape::Linear)
    {
        out[0] = asStored(a);
        out[N - 1] = asStored(b);
    }
    else if constexpr (S == Shape::Bezier)
    {
        out[0] = asStored(a);
        out[1] = asStored(a + (b - a) * (1.0f / 3.0f));
        out[2] = asStored(a + (b - a) * (2.0f / 3.0f));
        out[3] = asStored(b);
    }
    else
    {
        const Outer outer;
        out[0] = asStored(outer(a + (a - b)));
        out[1] = asStored(a);
        out[2] = asStored(b);
        out[3] = asStored(outer(b + (b - a)));
    }
}

// Pushes every segment of `curves` (periodic or not, as `Periodic` says), in order, as windows of
// shape `S`, the widths, colours and opacities read as `W`, `C` and `O` say. They are template
// arguments so that the loop of open curves whose values are per vertex or single tests nothing
// and reads neighbouring values, which the compiler then reads together.
template <Shape S, bool Periodic, Reading W, Reading C, Reading O>
void pushWindows(renderer::CurveObject& object, const VornScene::CurvesPrimitive& curves,
                 const Imath::V3f* p, const Channels& channels)
{
    constexpr size_t N = S == Shape::Linear ? 2 : 4;
    const size_t step = S == Shape::Linear ? 1 : size_t(curves.basis().step);
    constexpr bool periodic = Periodic;
    const std::vector<int>& counts = curves.verticesPerCurve()->readable();

    Window<N, Periodic> window;
    Point points[N];
    float widths[N];
    float opacities[N];
    Colour colours[N];
    size_t firstVertex = 0;
    size_t firstEnd = 0;
    for (size_t curve = 0; curve < counts.size(); ++curve)
    {
        // The toolkit has checked every count against its rule, worked out inline here: a call
        // of numSegments(curve) per curve costs more than short hair's few segments.
        const size_t n = size_t(counts[curve]);
        const size_t segments =
            VornScene::CurvesPrimitive::segmentsOf(S == Shape::Linear, periodic, step, n);
        const Imath::V3f* curveP = p + firstVertex;
        const CurveValues<float> curveWidths =
            curveValues(channels.widths, curve, firstVertex, firstEnd);
        const CurveValues<float> curveOpacities =
            curveValues(channels.opacities, curve, firstVertex, firstEnd);
        const CurveValues<Imath::Color3f> curveColours =
            curveValues(channels.colours, curve, firstVertex, firstEnd);
        if constexpr (W == Reading::Single)
        {
            fillSingle(curveWidths, widths);
        }
        if constexpr (C == Reading::Single)
        {
            fillSingle(curveColours, colours);
        }
        if constexpr (O == Reading::Single)
        {
            fillSingle(curveOpacities, opacities);
        }
        for (size_t k = 0; k < segments; ++k)
        {
            window.first = k * step;
            for (size_t i = 0; periodic && i < N; ++i)
            {
                // Past the last vertex by less than n.
                const size_t j = window.first + i;
                window.vertices[i] = j < n ? j : j - n;
            }
            for (size_t i = 0; i < N; ++i)
            {
                const Imath::V3f& point = curveP[window[i]];
                points[i] = Point(point.x, point.y, point.z);
            }
            const size_t end = periodic && k + 1 == segments ? 0 : k + 1;
            fillWindow<S, PushableWidth, W>(curveWidths, window, k, end, widths);
            fillWindow<S, AsExtrapolated, C>(curveColours, window, k, end, colours);
            fillWindow<S, AsExtrapolated, O>(curveOpacities, window, k, end, opacities);
            if constexpr (S == Shape::Linear)
            {
                object.push_curve1(renderer::Curve1Type(points, widths, opacities, colours));
            }
            else
            {
                object.push_curve3(renderer::Curve3Type(points, widths, opacities, colours));
            }
        }
        firstVertex += n;
        firstEnd += periodic ? segments : segments + 1;
    }
}

// pushWindows() for open curves whose readings are all PerVertex or Single: the first of
// `readings` not yet among `Known` made a template argument, until all three are.
template <Shape S, Reading... Known>
void pushOpenSegments(const Reading (&readings)[3], renderer::CurveObject& object,
                      const VornScene::CurvesPrimitive& curves, const Imath::V3f* p,
                      const Channels& channels)
{
    if constexpr (sizeof...(Known) == 3)
    {
        pushWindows<S, false, Known...>(object, curves, p, channels);
    }
    else if (readings[sizeof...(Known)] == Reading::PerVertex)
    {
        pushOpenSegments<S, Known..., Reading::PerVertex>(readings, object, curves, p, channels);
    }
    else
    {
        pushOpenSegments<S, Known..., Reading::Single>(readings, object, curves, p, channels);
    }
}

} // namespace

// A loop made for the layout of open curves without Varying values (Bezier windows stand for
// every cubic shape there, as the shape only changes how Varying values are read), one that tests
// each reading at each segment for any other.
void VornAppleseed::CurvesAlgo::Detail::pushSegments(renderer::CurveObject& object, Shape shape,
                                                     const VornScene::CurvesPrimitive& curves,
                                                     const Imath::V3f* p, const Channels& channels)
{
    const Reading readings[3] = {readingOf(channels.widths.spread),
                                 readingOf(channels.colours.spread),
                                 readingOf(channels.opacities.spread)};
    const bool varying = readings[0] == Reading::PerEnd || readings[1] == Reading::PerEnd ||
                         readings[2] == Reading::PerEnd;
    if (!curves.periodic() && !varying)
    {
        return shape == Shape::Linear
                   ? pushOpenSegments<Shape::Linear>(readings, object, curves, p, channels)
                   : pushOpenSegments<Shape::Bezier>(readings, object, curves, p, channels);
    }
    constexpr Reading Any = Reading::Any;
    const bool periodic = curves.periodic();
    switch (shape)
    {
    case Shape::Linear:
        return periodic
                   ? pushWindows<Shape::Linear, true, Any, Any, Any>(object, curves, p, channels)
                   : pushWindows<Shape::Linear, false, Any, Any, Any>(object, curves, p, channels);
    case Shape::Bezier:
        return periodic
                   ? pushWindows<Shape::Bezier, true, Any, Any, Any>(object, curves, p, channels)
                   : pushWindows<Shape::Bezier, false, Any, Any, Any>(object, curves, p, channels);
    case Shape::Converted:
        return periodic
                   ? pushWindows<Shape::Converted, true, Any, Any, Any>(object, curves, p, channels)
                   : pushWindows<Shape::Converted, false, Any, Any, Any>(object, curves, p,
                                                                         channels);
    }
}
