/*
 * Wraps a std::vector of floats and forwards to it, so the vector's rules hold: push_back, reserve
 * and resize may move the storage, which ends the life of references obtained from operator[].
 */
#pragma once

#include "main/dllsymbol.h"

#include <cstddef>
#include <vector>

namespace foundation
{

// A growable array of floats that can cross the library boundary.
class APPLESEED_DLLSYMBOL FloatArray
{
public:
    typedef float value_type;
    typedef size_t size_type;

    FloatArray() = default;
    // Copies the elements, so the two arrays are independent afterwards.
    FloatArray(const FloatArray& rhs) = default;
    FloatArray& operator=(const FloatArray& rhs) = default;

    // Copies `size` values from `values`.
    FloatArray(const size_type size, const value_type* values) : m_values(values, values + size) {}

    size_type size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    void clear() { m_values.clear(); }
    void reserve(const size_type count) { m_values.reserve(count); }
    // Growing appends zeros; shrinking drops the tail and keeps the capacity.
    void resize(const size_type new_size) { m_values.resize(new_size); }
    void push_back(const value_type& value) { m_values.push_back(value); }

    // Precondition: i < size().
    value_type& operator[](const size_type i) { return m_values[i]; }
    const value_type& operator[](const size_type i) const { return m_values[i]; }

    // Sizes must match, then the elements exactly; an array holding a NaN is unequal to itself.
    bool operator==(const FloatArray& rhs) const { return m_values == rhs.m_values; }
    bool operator!=(const FloatArray& rhs) const { return m_values != rhs.m_values; }

private:
    std::vector<value_type> m_values;
};

} // namespace foundation
