// undefined renderer::Triangle::None: appleseed exports nothing of the triangle, so None has no
// definition that a reference outside the library can bind to.
#include "renderer/modeling/object/triangle.h"

#include <cstdint>

int main()
{
    const std::uint32_t& none = renderer::Triangle::None;
    return none == 0 ? 1 : 0;
}
