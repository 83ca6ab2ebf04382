#pragma once

#include "foundation/math/vector.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

namespace foundation
{

// Principles: an axis-aligned bounding box of N dimensions, its corners `min` and `max` public.
// A box is valid when min <= max on every axis; the invalid box (min the largest T, max its
// negation) is the empty box that insert() grows from. The default constructor leaves the corners
// uninitialised; comparisons are exact.
template <typename T, size_t N>
class AABB
{
public:
    typedef T ValueType;
    typedef Vector<T, N> VectorType;
    static constexpr size_t Dimension = N;

    VectorType min;
    VectorType max;

    AABB() = default;
    AABB(const VectorType& min_, const VectorType& max_) : min(min_), max(max_) {}

    static AABB invalid()
    {
        return AABB(VectorType(std::numeric_limits<T>::max()),
                    VectorType(-std::numeric_limits<T>::max()));
    }

    void invalidate() { *this = invalid(); }

    bool is_valid() const
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (min[i] > max[i])
                return false;
        }
        return true;
    }

    // Grows the box to hold the point.
    void insert(const VectorType& point)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (point[i] < min[i])
                min[i] = point[i];
            if (point[i] > max[i])
                max[i] = point[i];
        }
    }

    // Grows the box to hold the other box; an invalid box adds nothing.
    void insert(const AABB& box)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (box.min[i] < min[i])
                min[i] = box.min[i];
            if (box.max[i] > max[i])
                max[i] = box.max[i];
        }
    }

    // Moves every side outwards by the amount of its axis.
    void grow(const VectorType& amount)
    {
        min -= amount;
        max += amount;
    }

    // Precondition: the box is valid.
    VectorType extent() const { return max - min; }
    VectorType center() const { return (min + max) * T(0.5); }
};

template <typename T, size_t N>
bool operator==(const AABB<T, N>& lhs, const AABB<T, N>& rhs)
{
    return lhs.min == rhs.min && lhs.max == rhs.max;
}

template <typename T, size_t N>
bool operator!=(const AABB<T, N>& lhs, const AABB<T, N>& rhs)
{
    return !(lhs == rhs);
}

typedef AABB<float, 2> AABB2f;
typedef AABB<double, 2> AABB2d;
typedef AABB<float, 3> AABB3f;
typedef AABB<double, 3> AABB3d;

} // namespace foundation
