#pragma once

#include <cstddef>

namespace foundation
{

// Principles: an M x N matrix stored row-major. appleseed uses the column-vector convention
// (M * v), so the translation of a 4x4 transform sits in elements [3], [7] and [11]. The default
// constructor leaves the elements uninitialised; comparisons are exact. Indices are not checked.
template <typename T, size_t M, size_t N>
class Matrix
{
public:
    typedef T ValueType;
    static constexpr size_t Rows = M;
    static constexpr size_t Columns = N;
    static constexpr size_t Components = M * N;

    Matrix() = default;

    // Square matrices only.
    static Matrix make_identity()
    {
        static_assert(M == N, "only square matrices have an identity");
        Matrix result;
        for (size_t i = 0; i < Components; ++i)
            result.m_comp[i] = i % (N + 1) == 0 ? T(1) : T(0);
        return result;
    }

    // The identity, built once (thread-safe).
    static const Matrix& identity()
    {
        static const Matrix result = make_identity();
        return result;
    }

    // Copies M * N values from `values`, row by row.
    static Matrix from_array(const T* values)
    {
        Matrix result;
        for (size_t i = 0; i < Components; ++i)
            result.m_comp[i] = values[i];
        return result;
    }

    // Flat row-major index: element (row, col) is [row * N + col].
    T& operator[](const size_t i) { return m_comp[i]; }
    const T& operator[](const size_t i) const { return m_comp[i]; }

    T& operator()(const size_t row, const size_t col) { return m_comp[row * N + col]; }
    const T& operator()(const size_t row, const size_t col) const { return m_comp[row * N + col]; }

private:
    T m_comp[M * N];
};

template <typename T, size_t M, size_t N>
bool operator==(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    for (size_t i = 0; i < M * N; ++i)
    {
        if (lhs[i] != rhs[i])
            return false;
    }
    return true;
}

template <typename T, size_t M, size_t N>
bool operator!=(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    return !(lhs == rhs);
}

template <typename T, size_t M, size_t K, size_t N>
Matrix<T, M, N> operator*(const Matrix<T, M, K>& lhs, const Matrix<T, K, N>& rhs)
{
    Matrix<T, M, N> result;
    for (size_t r = 0; r < M; ++r)
    {
        for (size_t c = 0; c < N; ++c)
        {
            T sum(0);
            for (size_t k = 0; k < K; ++k)
                sum += lhs(r, k) * rhs(k, c);
            result(r, c) = sum;
        }
    }
    return result;
}

typedef Matrix<float, 4, 4> Matrix4f;
typedef Matrix<double, 4, 4> Matrix4d;

} // namespace foundation
