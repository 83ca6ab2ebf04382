#pragma once

#include "foundation/math/componentwise.h"
#include "foundation/math/matrix.h"
#include "foundation/platform/types.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace foundation
{

// Principles: small fixed-size colours of plain values, with the vector's rules: the default
// constructor leaves the channels uninitialised, comparisons are exact, indices are not checked,
// and the few arithmetic operators (sums, products by a scalar) work channel by channel, in T.

template <typename T, size_t N>
class Color
{
public:
    typedef T ValueType;
    static constexpr size_t Components = N;

    Color() = default;

    // Every channel set to val.
    explicit Color(const T val)
    {
        for (size_t i = 0; i < N; ++i)
            m_comp[i] = val;
    }

    T& operator[](const size_t i) { return m_comp[i]; }
    const T& operator[](const size_t i) const { return m_comp[i]; }

private:
    T m_comp[N];
};

template <typename T>
class Color<T, 3>
{
public:
    typedef T ValueType;
    static constexpr size_t Components = 3;

    T r, g, b;

    Color() = default;
    explicit Color(const T val) : r(val), g(val), b(val) {}
    Color(const T r_, const T g_, const T b_) : r(r_), g(g_), b(b_) {}

    // Precondition: i < 3.
    T& operator[](const size_t i) { return i == 0 ? r : i == 1 ? g : b; }
    const T& operator[](const size_t i) const { return i == 0 ? r : i == 1 ? g : b; }
};

template <typename T, size_t N>
bool operator==(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    return componentwise::equal<N>(lhs, rhs);
}

template <typename T, size_t N>
bool operator!=(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    return !(lhs == rhs);
}

template <typename T, size_t N>
Color<T, N> operator+(const Color<T, N>& lhs, const Color<T, N>& rhs)
{
    return componentwise::combine<N>(lhs, rhs, [](const T a, const T b) { return a + b; });
}

template <typename T, size_t N>
Color<T, N> operator*(const Color<T, N>& lhs, const T rhs)
{
    return componentwise::map<N>(lhs, [rhs](const T a) { return a * rhs; });
}

template <typename T, size_t N>
Color<T, N> operator*(const T lhs, const Color<T, N>& rhs)
{
    return rhs * lhs;
}

typedef Color<float, 3> Color3f;
typedef Color<double, 3> Color3d;

} // namespace foundation
