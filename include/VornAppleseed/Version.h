#ifndef VORNAPPLESEED_VERSION_H
#define VORNAPPLESEED_VERSION_H

#include "VornAppleseed/Export.h"

namespace VornAppleseed
{

// The library's version as "major.minor.patch".
VORNAPPLESEED_API const char* version();

} // namespace VornAppleseed

#endif // VORNAPPLESEED_VERSION_H
