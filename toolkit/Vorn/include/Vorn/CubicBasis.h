#ifndef VORN_CUBICBASIS_H
#define VORN_CUBICBASIS_H

#include <Imath/ImathMatrix.h>

// A cubic basis: the 4x4 matrix that turns four control values into the coefficients of a cubic,
// and the step (in control points) from one segment to the next.
//
// Principles: a plain value type. The standard bases are shared instances, built once on first
// use; concurrent first calls all get the one fully built instance. Instantiated for float and
// double.

namespace Vorn
{

template <typename T>
class CubicBasis
{
public:
    typedef Imath::Matrix44<T> MatrixType;

    CubicBasis(const MatrixType& matrix, unsigned step);

    // Equal steps and exactly equal matrices (no tolerance).
    bool operator==(const CubicBasis& other) const;
    bool operator!=(const CubicBasis& other) const;

    // The weights of the four control values at `t` (0 to 1 over a segment): the rows of the
    // matrix are the coefficients of t^3, t^2, t and 1, so weight j is the sum over the rows i of
    // matrix[i][j] t^(3 - i).
    void coefficients(T t, T (&weights)[4]) const;

    // The value of a segment at `t`: the sum of the control values p0 to p3 by their weights.
    // For any type with addition and multiplication by T (floats, vectors, colours).
    template <typename V>
    V operator()(T t, const V& p0, const V& p1, const V& p2, const V& p3) const
    {
        T w[4];
        coefficients(t, w);
        return p0 * w[0] + p1 * w[1] + p2 * w[2] + p3 * w[3];
    }

    // Step 3; rows (-1, 3, -3, 1), (3, -6, 3, 0), (-3, 3, 0, 0), (1, 0, 0, 0).
    static const CubicBasis& bezier();
    // Step 1; rows (-1/6, 1/2, -1/2, 1/6), (1/2, -1, 1/2, 0), (-1/2, 0, 1/2, 0), (1/6, 2/3, 1/6,
    // 0), each fraction the nearest T.
    static const CubicBasis& bSpline();
    // Step 1; rows (0, 0, 0, 0), (0, 0, 0, 0), (-1, 1, 0, 0), (1, 0, 0, 0).
    static const CubicBasis& linear();
    // Step 1; rows (-1/2, 3/2, -3/2, 1/2), (1, -5/2, 2, -1/2), (-1/2, 0, 1/2, 0), (0, 1, 0, 0).
    static const CubicBasis& catmullRom();

    MatrixType matrix;
    unsigned step;
};

typedef CubicBasis<float> CubicBasisf;
typedef CubicBasis<double> CubicBasisd;

extern template class CubicBasis<float>;
extern template class CubicBasis<double>;

} // namespace Vorn

#endif // VORN_CUBICBASIS_H
