// compiles alone: a back-end's hair code includes the curve object header and nothing else, and
// uses the basis enumeration and every kind of member of the segment classes.
#include "renderer/modeling/object/curveobject.h"

#include <cstddef>

// Makes a curve object with a degree 1 segment, then samples that segment to build a degree 3 one,
// which is added only if its box, width and point count pass.
foundation::auto_release_ptr<renderer::CurveObject> make_hair()
{
    // The factory returns the base type, so release() gives up ownership and the cast pointer gets
    // a new single owner.
    foundation::auto_release_ptr<renderer::CurveObject> curves(static_cast<renderer::CurveObject*>(
        renderer::CurveObjectFactory().create("hair", renderer::ParamArray()).release()));
    curves->push_basis(foundation::CurveBasis::Linear);

    const renderer::GVector3 ends[2] = {renderer::GVector3(0.0f),
                                        renderer::GVector3(1.0f, 0.0f, 0.0f)};
    const renderer::Curve1Type segment(ends, 0.1f, 1.0f, renderer::Curve1Type::ColorType(1.0f));
    renderer::Curve1Type left, right;
    // Fills both halves, of which only the left is pushed.
    segment.split(left, right);
    curves->push_curve1(renderer::Curve1Type(left, renderer::Curve1Type::MatrixType::identity()));

    renderer::GVector3 points[4];
    float widths[4];
    float opacities[4];
    foundation::Color3f colors[4];
    for (size_t i = 0; i < 4; ++i)
    {
        // The cast keeps the division in floating point: i = 0 to 3 gives 0, 1/3, 2/3 and 1, both
        // ends included.
        points[i] = segment.evaluate_point(float(i) / 3.0f);
        widths[i] = segment.evaluate_width(0.5f);
        opacities[i] = segment.get_opacity(0);
        colors[i] = segment.get_color(1);
    }
    renderer::Curve3Type window(points, widths, opacities, colors);
    window.transform_basis(foundation::Matrix4f::identity());
    const renderer::GAABB3 box = window.compute_bbox();
    if (box.is_valid() && window.compute_max_width() > 0.0f &&
        window.get_control_point_count() == renderer::Curve3Type::Degree + 1)
        curves->push_curve3(window);
    return curves;
}
