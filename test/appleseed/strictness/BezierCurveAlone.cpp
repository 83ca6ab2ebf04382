// compiles alone: appleseed's Bezier curve header includes the colour, box, matrix and vector
// headers and the standard algorithms, limits and maths functions.
#include "foundation/math/beziercurve.h"

#include <cstddef>

float widest_reach(const foundation::BezierCurve3f& curve)
{
    foundation::AABB3f box(foundation::Vector3f(std::numeric_limits<float>::max()),
                           foundation::Vector3f(-std::numeric_limits<float>::max()));
    box.insert(curve.compute_bbox());
    const foundation::Matrix4f identity = foundation::Matrix4f::identity();
    const foundation::Color3f color = curve.get_color(0);
    return std::max(std::sqrt(box.max.x * identity(0, 0)), color.r);
}
