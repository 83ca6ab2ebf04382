#pragma once

#include "main/dllsymbol.h"

#include <cstddef>
#include <vector>

namespace foundation
{

namespace apiarray_detail
{

// What every array declared with APPLESEED_DECLARE_APIARRAY offers: a growable array of values
// that can cross the library boundary, without iterators or access to its storage.
template <typename T>
class ArrayBase
{
public:
    typedef T value_type;
    typedef size_t size_type;

    ArrayBase() = default;

    // Copies `size` values from `values`.
    ArrayBase(const size_type size, const value_type* values) : m_values(values, values + size) {}

    size_type size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    void clear() { m_values.clear(); }
    void reserve(const size_type count) { m_values.reserve(count); }
    void resize(const size_type new_size) { m_values.resize(new_size); }
    void push_back(const value_type& value) { m_values.push_back(value); }

    // Precondition: i < size().
    value_type& operator[](const size_type i) { return m_values[i]; }
    const value_type& operator[](const size_type i) const { return m_values[i]; }

    bool operator==(const ArrayBase& rhs) const { return m_values == rhs.m_values; }
    bool operator!=(const ArrayBase& rhs) const { return m_values != rhs.m_values; }

private:
    std::vector<value_type> m_values;
};

} // namespace apiarray_detail

} // namespace foundation

// Declares the exported array class ArrayName of values of ArrayType, in the current namespace.
#define APPLESEED_DECLARE_APIARRAY(ArrayName, ArrayType)                                           \
    class APPLESEED_DLLSYMBOL ArrayName : public foundation::apiarray_detail::ArrayBase<ArrayType> \
    {                                                                                              \
    public:                                                                                        \
        using ArrayBase::ArrayBase;                                                                \
    }
