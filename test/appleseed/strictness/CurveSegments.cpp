// needs foundation/math/beziercurve.h: the curve object only names its segment classes.
#include "renderer/api/object.h"

#include <cstddef>

size_t point_count(const renderer::CurveObject& object)
{
    return object.get_curve3(0).get_control_point_count();
}
