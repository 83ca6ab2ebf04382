/*
 * Supplies the points, directions and extents of the geometry code as one general template, with
 * specialisations for two and three components that can be reached by name. The operators are free
 * templates that go through operator[] alone, so one definition serves the array-backed and the
 * named forms. Binary operators hand a lambda to the componentwise helpers and return a new value;
 * the compound assignments are built on them.
 */
#pragma once

#include "foundation/math/componentwise.h"

#include <cstddef>

namespace foundation
{

// Principles: small fixed-size vectors of plain values. The default constructor leaves the
// components uninitialised; comparisons are exact. Indices are not checked. Arithmetic is
// component by component, in T, one operation at a time.

template <typename T, size_t N>
class Vector
{
public:
    typedef T ValueType;
    static constexpr size_t Dimension = N;

    Vector() = default;

    // Every component set to val.
    explicit Vector(const T val)
    {
        for (size_t i = 0; i < N; ++i)
            m_comp[i] = val;
    }

    T& operator[](const size_t i) { return m_comp[i]; }
    const T& operator[](const size_t i) const { return m_comp[i]; }

private:
    T m_comp[N];
};

// Replaces the general template entirely for N = 2, so it has to supply again what generic code
// such as AABB relies on: ValueType, Dimension, the single-value constructor and operator[].
template <typename T>
class Vector<T, 2>
{
public:
    typedef T ValueType;
    static constexpr size_t Dimension = 2;

    T x, y;

    Vector() = default;
    explicit Vector(const T val) : x(val), y(val) {}
    Vector(const T x_, const T y_) : x(x_), y(y_) {}

    // Precondition: i < 2.
    T& operator[](const size_t i) { return i == 0 ? x : y; }
    const T& operator[](const size_t i) const { return i == 0 ? x : y; }
};

template <typename T>
class Vector<T, 3>
{
public:
    typedef T ValueType;
    static constexpr size_t Dimension = 3;

    T x, y, z;

    Vector() = default;
    // Explicit, so that a scalar never turns into a vector unnoticed; AABB::invalid(), for
    // instance, spells the conversion out.
    explicit Vector(const T val) : x(val), y(val), z(val) {}
    Vector(const T x_, const T y_, const T z_) : x(x_), y(y_), z(z_) {}

    // Precondition: i < 3.
    T& operator[](const size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    // The members are picked by comparison, not by offset from x, since separate members are not
    // an array. An index above 2 yields z.
    const T& operator[](const size_t i) const { return i == 0 ? x : i == 1 ? y : z; }
};

template <typename T, size_t N>
bool operator==(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    // A NaN component makes a vector unequal even to itself, while 0.0 and -0.0 compare equal.
    return componentwise::equal<N>(lhs, rhs);
}

template <typename T, size_t N>
bool operator!=(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return !(lhs == rhs);
}

// Component-wise sums and differences, products and quotients by a scalar.

template <typename T, size_t N>
Vector<T, N> operator+(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return componentwise::combine<N>(lhs, rhs, [](const T a, const T b) { return a + b; });
}

template <typename T, size_t N>
Vector<T, N> operator-(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return componentwise::combine<N>(lhs, rhs, [](const T a, const T b) { return a - b; });
}

template <typename T, size_t N>
Vector<T, N> operator-(const Vector<T, N>& lhs)
{
    return componentwise::map<N>(lhs, [](const T a) { return -a; });
}

// T is deduced from both operands, so the scalar must have exactly the component type: a Vector3d
// times 2.0 compiles, times 2 does not.
template <typename T, size_t N>
Vector<T, N> operator*(const Vector<T, N>& lhs, const T rhs)
{
    return componentwise::map<N>(lhs, [rhs](const T a) { return a * rhs; });
}

template <typename T, size_t N>
Vector<T, N> operator*(const T lhs, const Vector<T, N>& rhs)
{
    return rhs * lhs;
}

// With int components the quotient truncates towards zero, (7, -7) / 2 giving (3, -3), and a zero
// divisor is undefined behaviour.
template <typename T, size_t N>
Vector<T, N> operator/(const Vector<T, N>& lhs, const T rhs)
{
    return componentwise::map<N>(lhs, [rhs](const T a) { return a / rhs; });
}

template <typename T, size_t N>
Vector<T, N>& operator+=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs + rhs;
}

template <typename T, size_t N>
Vector<T, N>& operator-=(Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return lhs = lhs - rhs;
}

template <typename T, size_t N>
Vector<T, N>& operator*=(Vector<T, N>& lhs, const T rhs)
{
    return lhs = lhs * rhs;
}

template <typename T, size_t N>
Vector<T, N>& operator/=(Vector<T, N>& lhs, const T rhs)
{
    // The divisor was taken by value, so v /= v.x uses the old x throughout: (2, 4, 6) becomes (1,
    // 2, 3).
    return lhs = lhs / rhs;
}

template <typename T, size_t N>
T dot(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    // Summed in T from index 0 upwards: (1, 2, 3) with (4, 5, 6) gives 4 + 10 + 18 = 32.
    T result(0);
    for (size_t i = 0; i < N; ++i)
        result += lhs[i] * rhs[i];
    return result;
}

typedef Vector<int, 2> Vector2i;
typedef Vector<float, 2> Vector2f;
typedef Vector<double, 2> Vector2d;
typedef Vector<int, 3> Vector3i;
typedef Vector<float, 3> Vector3f;
typedef Vector<double, 3> Vector3d;

} // namespace foundation
