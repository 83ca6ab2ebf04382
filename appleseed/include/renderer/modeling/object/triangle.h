#pragma once

#include "foundation/platform/types.h"
#include "main/dllsymbol.h"

#include <cstddef>

namespace renderer
{

// One triangle of a mesh: vertex, vertex-normal and texture-coordinate indices per corner, and a
// material slot. Indices that are not given are None.
class APPLESEED_DLLSYMBOL Triangle
{
public:
    static const foundation::uint32 None = ~foundation::uint32(0);

    foundation::uint32 m_v0, m_v1, m_v2;
    foundation::uint32 m_n0, m_n1, m_n2;
    foundation::uint32 m_a0, m_a1, m_a2;
    foundation::uint32 m_pa;

    // Leaves every field uninitialised.
    Triangle() = default;

    // The size_t arguments are narrowed to 32 bits.
    Triangle(const size_t v0, const size_t v1, const size_t v2);
    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t pa);
    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t n0, const size_t n1,
             const size_t n2, const size_t pa);
    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t n0, const size_t n1,
             const size_t n2, const size_t a0, const size_t a1, const size_t a2, const size_t pa);
};

} // namespace renderer
