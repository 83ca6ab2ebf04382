#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

namespace renderer
{

// Geometry is stored in single precision.
typedef float GScalar;
typedef foundation::Vector<GScalar, 2> GVector2;
typedef foundation::Vector<GScalar, 3> GVector3;
typedef foundation::AABB<GScalar, 3> GAABB3;

} // namespace renderer
