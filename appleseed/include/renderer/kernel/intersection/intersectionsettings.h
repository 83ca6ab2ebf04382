#pragma once

#include "renderer/global/globaltypes.h"

// The curve classes are only named here: code that builds or reads curves includes
// foundation/math/beziercurve.h itself.
namespace foundation
{
template <typename T>
class BezierCurve1;
template <typename T>
class BezierCurve3;
} // namespace foundation

namespace renderer
{

// The segments that curve objects store, in the precision of the geometry.
typedef foundation::BezierCurve1<GScalar> Curve1Type;
typedef foundation::BezierCurve3<GScalar> Curve3Type;

} // namespace renderer
