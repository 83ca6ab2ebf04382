#pragma once

#include <cstddef>

namespace foundation
{

// Principles: small fixed-size vectors of plain values. The default constructor leaves the
// components uninitialised; comparisons are exact. Indices are not checked.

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
    explicit Vector(const T val) : x(val), y(val), z(val) {}
    Vector(const T x_, const T y_, const T z_) : x(x_), y(y_), z(z_) {}

    // Precondition: i < 3.
    T& operator[](const size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    const T& operator[](const size_t i) const { return i == 0 ? x : i == 1 ? y : z; }
};

template <typename T, size_t N>
bool operator==(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (lhs[i] != rhs[i])
            return false;
    }
    return true;
}

template <typename T, size_t N>
bool operator!=(const Vector<T, N>& lhs, const Vector<T, N>& rhs)
{
    return !(lhs == rhs);
}

typedef Vector<int, 2> Vector2i;
typedef Vector<float, 2> Vector2f;
typedef Vector<double, 2> Vector2d;
typedef Vector<int, 3> Vector3i;
typedef Vector<float, 3> Vector3f;
typedef Vector<double, 3> Vector3d;

} // namespace foundation
