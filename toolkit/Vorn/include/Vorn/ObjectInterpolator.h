#ifndef VORN_OBJECTINTERPOLATOR_H
#define VORN_OBJECTINTERPOLATOR_H

#include "Vorn/Object.h"

namespace Vorn
{

// A new object between `a` (x = 0) and `b` (x = 1): a->linearInterpolate(b, x). Null when either is
// null, when their type ids differ, or when their class cannot be blended. Typed data blends
// float, double and int values (int rounds to nearest), V2f, V3f, Color3f, M33f and M44f values
// and vectors of float, double, V2f, V3f and Color3f element by element, as a + (b - a) * x in the
// element's type; vectors of different sizes, strings, bools, splines and other types give null.
// x is not clamped. Never throws except for memory exhaustion.
ObjectPtr linearObjectInterpolation(const Object* a, const Object* b, double x);

} // namespace Vorn

#endif // VORN_OBJECTINTERPOLATOR_H
