#pragma once

#include <cstddef>
#include <cstdint>

namespace renderer
{

// One triangle of a mesh: vertex, vertex-normal and texture-coordinate indices per corner, and a
// material slot. Indices that are not given are None.
//
// As in appleseed, the class is header-only and the library exports nothing of it: None has no
// definition that code outside the library can link to, so read its value (compare with it, copy
// it) and never bind a reference or take its address (EXPECT_EQ(x, Triangle::None) does).
class Triangle
{
public:
    static const std::uint32_t None = ~std::uint32_t(0);

    std::uint32_t m_v0, m_v1, m_v2;
    std::uint32_t m_n0, m_n1, m_n2;
    std::uint32_t m_a0, m_a1, m_a2;
    std::uint32_t m_pa;

    // Leaves every field uninitialised.
    Triangle() = default;

    // The size_t arguments are narrowed to 32 bits; the fields not given are None.
    Triangle(const size_t v0, const size_t v1, const size_t v2)
        : Triangle(v0, v1, v2, None, None, None, None, None, None, None)
    {
    }

    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t pa)
        : Triangle(v0, v1, v2, None, None, None, None, None, None, pa)
    {
    }

    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t n0, const size_t n1,
             const size_t n2, const size_t pa)
        : Triangle(v0, v1, v2, n0, n1, n2, None, None, None, pa)
    {
    }

    Triangle(const size_t v0, const size_t v1, const size_t v2, const size_t n0, const size_t n1,
             const size_t n2, const size_t a0, const size_t a1, const size_t a2, const size_t pa)
        : m_v0(static_cast<std::uint32_t>(v0)), m_v1(static_cast<std::uint32_t>(v1)),
          m_v2(static_cast<std::uint32_t>(v2)), m_n0(static_cast<std::uint32_t>(n0)),
          m_n1(static_cast<std::uint32_t>(n1)), m_n2(static_cast<std::uint32_t>(n2)),
          m_a0(static_cast<std::uint32_t>(a0)), m_a1(static_cast<std::uint32_t>(a1)),
          m_a2(static_cast<std::uint32_t>(a2)), m_pa(static_cast<std::uint32_t>(pa))
    {
    }
};

} // namespace renderer
