#include "Vorn/CubicBasis.h"

namespace Vorn
{

template <typename T>
CubicBasis<T>::CubicBasis(const MatrixType& matrix, unsigned step) : matrix(matrix), step(step)
{
}

template <typename T>
bool CubicBasis<T>::operator==(const CubicBasis& other) const
{
    return step == other.step && matrix == other.matrix;
}

template <typename T>
bool CubicBasis<T>::operator!=(const CubicBasis& other) const
{
    return !(*this == other);
}

template <typename T>
void CubicBasis<T>::coefficients(T t, T (&weights)[4]) const
{
    // Horner's rule down each column.
    for (int j = 0; j < 4; ++j)
    {
        weights[j] = ((matrix[0][j] * t + matrix[1][j]) * t + matrix[2][j]) * t + matrix[3][j];
    }
}

// The standard bases are function-local statics: built once, on first use, and the language makes
// concurrent first calls wait for that one construction.

template <typename T>
const CubicBasis<T>& CubicBasis<T>::bezier()
{
    static const CubicBasis basis(MatrixType(-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0),
                                  3);
    return basis;
}

template <typename T>
const CubicBasis<T>& CubicBasis<T>::bSpline()
{
    // Each fraction is one correctly rounded division in T: the nearest T to its value.
    const T sixth = T(1) / T(6);
    const T half = T(1) / T(2);
    const T twoThirds = T(2) / T(3);
    static const CubicBasis basis(MatrixType(-sixth, half, -half, sixth, half, -1, half, 0, -half,
                                             0, half, 0, sixth, twoThirds, sixth, 0),
                                  1);
    return basis;
}

template <typename T>
const CubicBasis<T>& CubicBasis<T>::linear()
{
    static const CubicBasis basis(MatrixType(0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0), 1);
    return basis;
}

template <typename T>
const CubicBasis<T>& CubicBasis<T>::catmullRom()
{
    static const CubicBasis basis(MatrixType(T(-0.5), T(1.5), T(-1.5), T(0.5), 1, T(-2.5), 2,
                                             T(-0.5), T(-0.5), 0, T(0.5), 0, 0, 1, 0, 0),
                                  1);
    return basis;
}

template class CubicBasis<float>;
template class CubicBasis<double>;

} // namespace Vorn
