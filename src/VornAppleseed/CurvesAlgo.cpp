#include "VornAppleseed/CurvesAlgo.h"

#include "AlwaysInline.h"
#include "CurvesVariables.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace
{

using VornAppleseed::CurvesAlgo::Detail::Channel;
using VornAppleseed::CurvesAlgo::Detail::Channels;
using VornAppleseed::CurvesAlgo::Detail::Spread;
using VornScene::PrimitiveVariable;

// Read through the plain typed-data class, as the mesh conversion reads "P".
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;
using Point = renderer::Curve3Type::VectorType;
using Colour = renderer::Curve3Type::ColorType;

// How a basis's segments are pushed.
enum class Shape
{
    // Two ends, as curve-1 segments.
    Linear,
    // Four control points in Bezier form, stored as they are.
    Bezier,
    // Four control points that the curve object turns into Bezier form (B-spline, Catmull-Rom).
    Converted,
};

struct Basis
{
    foundation::CurveBasis basis;
    Shape shape;
};

// appleseed's basis for the toolkit's `basis`, which must be a standard one exactly.
Basis basisOf(const Vorn::CubicBasisf& basis)
{
    if (basis == Vorn::CubicBasisf::linear())
    {
        return {foundation::CurveBasis::Linear, Shape::Linear};
    }
    if (basis == Vorn::CubicBasisf::bezier())
    {
        return {foundation::CurveBasis::Bezier, Shape::Bezier};
    }
    if (basis == Vorn::CubicBasisf::bSpline())
    {
        return {foundation::CurveBasis::BSpline, Shape::Converted};
    }
    if (basis == Vorn::CubicBasisf::catmullRom())
    {
        return {foundation::CurveBasis::CatmullRom, Shape::Converted};
    }
    std::string matrix;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            matrix += str(boost::format(column == 0 ? (row == 0 ? "%1%" : "; %1%") : " %1%") %
                          basis.matrix[row][column]);
        }
    }
    throw Vorn::Exception(
        boost::format("CurvesPrimitive has an unsupported basis: step %1%, matrix [%2%].") %
        basis.step % matrix);
}

// The Vertex "P" of `curves`, with a value for each vertex.
const std::vector<Imath::V3f>& vertexPositions(const VornScene::CurvesPrimitive& curves)
{
    const V3fValues* p = curves.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(
            "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex.");
    }
    const size_t vertices = curves.variableSize(PrimitiveVariable::Vertex);
    if (p->readable().size() < vertices)
    {
        throw Vorn::Exception(boost::format("CurvesPrimitive \"P\" primitive variable has %1% "
                                            "values where the curves have %2% vertices.") %
                              p->readable().size() % vertices);
    }
    return p->readable();
}

// What one segment reads: the vertex of each control point, its two ends (segment-end numbers)
// and its curve.
template <size_t N>
struct Segment
{
    size_t vertices[N];
    size_t ends[2];
    size_t curve;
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

// The values of `channel` at the control points of `segment`, for a window of shape `S`: a
// Varying run from a to b as the window that gives it, the outer values extrapolated where the
// object converts the window, and passed through `Outer`.
template <Shape S, typename Outer, size_t N, typename T, typename Out>
VORN_ALWAYS_INLINE inline void fillWindow(const Channel<T>& channel, const Segment<N>& segment,
                                          Out (&out)[N])
{
    const T* values = channel.values;
    switch (channel.spread)
    {
    case Spread::Constant:
    case Spread::Uniform:
    {
        const Out value = asStored(values[channel.spread == Spread::Uniform ? segment.curve : 0]);
        for (size_t i = 0; i < N; ++i)
        {
            out[i] = value;
        }
        return;
    }
    case Spread::Vertex:
        for (size_t i = 0; i < N; ++i)
        {
            out[i] = asStored(values[segment.vertices[i]]);
        }
        return;
    case Spread::Varying:
        break;
    }
    const T& a = values[segment.ends[0]];
    const T& b = values[segment.ends[1]];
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

// Pushes every segment of `curves`, in order, as windows of shape `S`.
template <Shape S>
void pushSegments(renderer::CurveObject& object, const VornScene::CurvesPrimitive& curves,
                  const Imath::V3f* p, const Channels& channels)
{
    constexpr size_t N = S == Shape::Linear ? 2 : 4;
    const size_t step = S == Shape::Linear ? 1 : size_t(curves.basis().step);
    const bool periodic = curves.periodic();
    const std::vector<int>& counts = curves.verticesPerCurve()->readable();

    Segment<N> segment;
    Point points[N];
    float widths[N];
    float opacities[N];
    Colour colours[N];
    size_t firstVertex = 0;
    size_t firstEnd = 0;
    for (size_t curve = 0; curve < counts.size(); ++curve)
    {
        const size_t n = size_t(counts[curve]);
        const size_t segments = curves.numSegments(curve);
        segment.curve = curve;
        for (size_t k = 0; k < segments; ++k)
        {
            for (size_t i = 0; i < N; ++i)
            {
                // Past the last vertex only on a periodic curve, and by less than n.
                const size_t j = k * step + i;
                const size_t vertex = firstVertex + (j < n ? j : j - n);
                segment.vertices[i] = vertex;
                points[i] = Point(p[vertex].x, p[vertex].y, p[vertex].z);
            }
            segment.ends[0] = firstEnd + k;
            segment.ends[1] = periodic && k + 1 == segments ? firstEnd : firstEnd + k + 1;
            fillWindow<S, PushableWidth>(channels.widths, segment, widths);
            fillWindow<S, AsExtrapolated>(channels.opacities, segment, opacities);
            fillWindow<S, AsExtrapolated>(channels.colours, segment, colours);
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

} // namespace

renderer::CurveObject* VornAppleseed::CurvesAlgo::convert(const VornScene::CurvesPrimitive* curves)
{
    if (!curves)
    {
        throw Vorn::Exception("Curves primitive is null.");
    }
    const Basis basis = basisOf(curves->basis());
    const std::vector<Imath::V3f>& p = vertexPositions(*curves);
    const Channels channels(*curves);

    // Each curve has one segment end more than it has segments, unless it is periodic.
    const size_t segments = curves->variableSize(PrimitiveVariable::Varying) -
                            (curves->periodic() ? 0 : curves->numCurves());
    foundation::auto_release_ptr<renderer::CurveObject> object =
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray());
    object->push_basis(basis.basis);
    object->push_curve_count(segments);
    switch (basis.shape)
    {
    case Shape::Linear:
        object->reserve_curves1(segments);
        pushSegments<Shape::Linear>(*object, *curves, p.data(), channels);
        break;
    case Shape::Bezier:
        object->reserve_curves3(segments);
        pushSegments<Shape::Bezier>(*object, *curves, p.data(), channels);
        break;
    case Shape::Converted:
        object->reserve_curves3(segments);
        pushSegments<Shape::Converted>(*object, *curves, p.data(), channels);
        break;
    }
    return object.release();
}
