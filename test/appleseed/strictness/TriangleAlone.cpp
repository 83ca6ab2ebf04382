// compiles alone: appleseed's triangle header includes the standard size and fixed-width types.
#include "renderer/modeling/object/triangle.h"

std::uint32_t corner(const renderer::Triangle& triangle, const size_t i)
{
    return i == 0 ? triangle.m_v0 : triangle.m_v1;
}
