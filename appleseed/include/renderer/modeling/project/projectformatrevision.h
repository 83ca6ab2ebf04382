#pragma once

#include <cstddef>

namespace renderer
{

// The revision of the project file format that projects carry and the writer writes: that of
// appleseed 2.1.
const size_t ProjectFormatRevision = 31;

} // namespace renderer
