#pragma once

#include "foundation/utility/api/apiarray.h"

namespace foundation
{

// A growable array of floats that can cross the library boundary.
APPLESEED_DECLARE_APIARRAY(FloatArray, float);

} // namespace foundation
