#pragma once

#include <cstddef>

// The layer's own helpers behind the component-wise operators of foundation::Vector and
// foundation::Color (not part of appleseed's API): each works on any value of N components that
// operator[] reaches, one component at a time, in the components' type.

namespace foundation
{
namespace componentwise
{

template <size_t N, typename V>
bool equal(const V& lhs, const V& rhs)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (lhs[i] != rhs[i])
            return false;
    }
    return true;
}

// result[i] = op(lhs[i], rhs[i]).
template <size_t N, typename V, typename Op>
V combine(const V& lhs, const V& rhs, const Op op)
{
    V result;
    for (size_t i = 0; i < N; ++i)
        result[i] = op(lhs[i], rhs[i]);
    return result;
}

// result[i] = op(value[i]).
template <size_t N, typename V, typename Op>
V map(const V& value, const Op op)
{
    V result;
    for (size_t i = 0; i < N; ++i)
        result[i] = op(value[i]);
    return result;
}

} // namespace componentwise
} // namespace foundation
