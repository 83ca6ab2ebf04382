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

// The curve object of `strands`, as appleseed's reader makes it.
inline renderer::CurveObject* convert(const Strands& strands)
{
    const bool linear = strands.basis == foundation::CurveBasis::Linear;
    const bool bezier = strands.basis == foundation::CurveBasis::Bezier;
    const size_t size = linear ? 2 : 4;
    const size_t step = bezier ? 3 : 1;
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
    }
    else
    {
        object->reserve_curves3(segments);
    }

    renderer::GVector3 points[4];
    float widths[4];
    float opacities[4];
    foundation::Color3f colours[4];
    size_t first = 0;
    for (const int count : strands.counts)
    {
        for (size_t start = first; start + size <= first + size_t(count); start += step)
        {
            for (size_t i = 0; i < size; ++i)
            {
                const Imath::V3f& p = strands.p[start + i];
                const Imath::Color3f& c = strands.colours[start + i];
                points[i] = renderer::GVector3(p.x, p.y, p.z);
                widths[i] = strands.widths[start + i];
                opacities[i] = strands.opacities ? strands.opacities[start + i] : 1.0f;
                colours[i] = foundation::Color3f(c.x, c.y, c.z);
            }
            if (linear)
            {
                object->push_curve1(renderer::Curve1Type(points, widths, opacities, colours));
            }
            else
            {
                object->push_curve3(renderer::Curve3Type(points, widths, opacities, colours));
            }
        }
        first += size_t(count);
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
