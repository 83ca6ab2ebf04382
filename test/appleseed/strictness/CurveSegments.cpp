// compiles alone: appleseed's curve object includes the intersection settings, which include the
// Bezier curve classes its segments are made of.
#include "renderer/api/object.h"

#include <cstddef>

size_t point_count(const renderer::CurveObject& object)
{
    return object.get_curve3(0).get_control_point_count();
}
