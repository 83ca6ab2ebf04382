#ifndef VORNAPPLESEED_BENCH_CURVES_BASELINE_H
#define VORNAPPLESEED_BENCH_CURVES_BASELINE_H

// The floor the curves conversion is measured against, and the rule its tests hold it to: a plain
// loop that pushes strands into an appleseed curve object the way appleseed's own curve reader
// does, each control point carrying its own width, opacity and colour, reading each input value
// where it is and checking nothing. A strand of n points gives n - 1 linear segments (i, i + 1),
// floor((n - 1) / 3) Bezier windows at a step of 3, or n - 3 B-spline or Catmull-Rom windows at a
// step of 1. Used by the benchmarks and by the tests that show the library's output equals it.

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/TypedData.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

#include <cstddef>
#include <vector>

namespace CurvesBaseline
{

// Strands one after the other, with a value of every kind per point; no opacities: 1 everywhere.
struct Strands
{
    foundation::CurveBasis basis;
    const std::vector<int>& counts;
    const Imath::V3f* p;
    const float* widths;
    const float* opacities;
    const Imath::Color3f* colours;
};

// Pushes the windows of N points of every strand, `step` points apart.
template <size_t N, typename Segment>
void pushWindows(renderer::CurveObject& object, const Strands& strands, size_t step)
{
    const Imath::V3f* p = strands.p;
    const float* widths = strands.widths;
    const float* opacities = strands.opacities;
    const Imath::Color3f* colours = strands.colours;
    renderer::GVector3 points[N];
    float windowWidths[N];
    float windowOpacities[N];
    foundation::Color3f windowColours[N];
    size_t first = 0;
    for (const int count : strands.counts)
    {
        for (size_t start = first; start + N <= first + size_t(count); start += step)
        {
            for (size_t i = 0; i < N; ++i)
            {
                const size_t v = start + i;
                points[i] = renderer::GVector3(p[v].x, p[v].y, p[v].z);
                windowWidths[i] = widths[v];
                windowOpacities[i] = opacities ? opacities[v] : 1.0f;
                windowColours[i] = foundation::Color3f(colours[v].x, colours[v].y, colours[v].z);
            }
            if constexpr (N == 2)
            {
                object.push_curve1(Segment(points, windowWidths, windowOpacities, windowColours));
            }
            else
            {
                object.push_curve3(Segment(points, windowWidths, windowOpacities, windowColours));
            }
        }
        first += size_t(count);
    }
}

// The curve object of `strands`, as appleseed's reader makes it.
inline renderer::CurveObject* convert(const Strands& strands)
{
    const bool linear = strands.basis == foundation::CurveBasis::Linear;
    const bool bezier = strands.basis == foundation::CurveBasis::Bezier;
    size_t segments = 0;
    for (const int count : strands.counts)
    {
        const size_t n = size_t(count);
        segments += linear ? n - 1 : bezier ? (n - 1) / 3 : n - 3;
    }

    foundation::auto_release_ptr<renderer::CurveObject> object =
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray());
    object->push_basis(strands.basis);
    object->push_curve_count(segments);
    if (linear)
    {
        object->reserve_curves1(segments);
        pushWindows<2, renderer::Curve1Type>(*object, strands, 1);
    }
    else
    {
        object->reserve_curves3(segments);
        pushWindows<4, renderer::Curve3Type>(*object, strands, bezier ? 3 : 1);
    }
    return object.release();
}

// The curve object of `curves` (standard basis, not periodic, Vertex "P", "width" and "Cs", no
// "Os"), as convert(strands).
inline renderer::CurveObject* convert(const VornScene::CurvesPrimitive& curves)
{
    using Points = Vorn::TypedData<std::vector<Imath::V3f>>;
    const Vorn::CubicBasisf& basis = curves.basis();
    const foundation::CurveBasis appleseedBasis =
        basis == Vorn::CubicBasisf::linear()    ? foundation::CurveBasis::Linear
        : basis == Vorn::CubicBasisf::bezier()  ? foundation::CurveBasis::Bezier
        : basis == Vorn::CubicBasisf::bSpline() ? foundation::CurveBasis::BSpline
                                                : foundation::CurveBasis::CatmullRom;
    return convert(
        {appleseedBasis, curves.verticesPerCurve()->readable(),
         static_cast<const Points*>(curves.variables.at("P").data.get())->readable().data(),
         static_cast<const Vorn::FloatVectorData*>(curves.variables.at("width").data.get())
             ->readable()
             .data(),
         nullptr,
         static_cast<const Vorn::Color3fVectorData*>(curves.variables.at("Cs").data.get())
             ->readable()
             .data()});
}

// --- Curves of that layout ------------------------------------------------------------------

// `strandCount` strands of 8 vertices of the basis `basis`, standing on a grid, each waving up
// from z = 0, with widths that taper from 0.1 to 0.01 and colours that darken towards the tip.
inline VornScene::CurvesPrimitivePtr makeCurves(size_t strandCount, const Vorn::CubicBasisf& basis)
{
    const size_t vertices = 8;
    std::vector<Imath::V3f> p;
    std::vector<float> widths;
    std::vector<Imath::Color3f> colours;
    p.reserve(strandCount * vertices);
    widths.reserve(strandCount * vertices);
    colours.reserve(strandCount * vertices);
    size_t columns = 1;
    while (columns * columns < strandCount)
    {
        ++columns;
    }
    for (size_t s = 0; s < strandCount; ++s)
    {
        const float x = float(s % columns);
        const float y = float(s / columns);
        for (size_t v = 0; v < vertices; ++v)
        {
            const float t = float(v) / float(vertices - 1);
            p.emplace_back(x + 0.1f * t * t, y + 0.05f * float(v % 2), t);
            widths.push_back(0.1f - 0.09f * t);
            colours.emplace_back(0.5f - 0.4f * t, 0.3f, 0.2f + 0.1f * t);
        }
    }
    VornScene::CurvesPrimitivePtr curves = new VornScene::CurvesPrimitive(
        new Vorn::IntVectorData(std::vector<int>(strandCount, int(vertices))), basis, false,
        new Vorn::V3fVectorData(p));
    curves->variables["width"] = VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::Vertex,
                                                              new Vorn::FloatVectorData(widths));
    curves->variables["Cs"] = VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::Vertex,
                                                           new Vorn::Color3fVectorData(colours));
    return curves;
}

} // namespace CurvesBaseline

#endif // VORNAPPLESEED_BENCH_CURVES_BASELINE_H
