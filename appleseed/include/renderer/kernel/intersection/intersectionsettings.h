#pragma once

#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "renderer/global/globaltypes.h"

#include <cstddef>

namespace renderer
{

// The segments that curve objects store, in the precision of the geometry.
typedef foundation::BezierCurve1<GScalar> Curve1Type;
typedef foundation::BezierCurve3<GScalar> Curve3Type;

} // namespace renderer
