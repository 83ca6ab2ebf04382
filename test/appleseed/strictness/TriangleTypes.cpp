// needs foundation/platform/types.h: the triangle header holds standard types only.
#include "renderer/modeling/object/triangle.h"

foundation::uint32 first_corner(const renderer::Triangle& triangle)
{
    return triangle.m_v0;
}
