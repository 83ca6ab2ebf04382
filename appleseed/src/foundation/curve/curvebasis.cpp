/*
 * Holds the text names of the curve bases and the 4x4 coefficient tables that go with them.
 */
#include "foundation/curve/curvebasis.h"

namespace foundation
{

const char* get_curve_basis_name(const CurveBasis basis)
{
    switch (basis)
    {
    case CurveBasis::Linear:
        return "linear";
    case CurveBasis::Bezier:
        return "bezier";
    case CurveBasis::BSpline:
        return "b-spline";
    case CurveBasis::CatmullRom:
        return "catmull-rom";
    }
    // Reached by a value that matches no case, so callers get a printable name and never null.
    return "unknown";
}

// clang-format off
const float BezierInverseBasisArray[16] =
{
    1.0f, 0.0f,     0.0f,     0.0f,
    1.0f, 0.33333f, 0.0f,     0.0f,
    1.0f, 0.66666f, 0.33333f, 0.0f,
    1.0f, 1.0f,     1.0f,     1.0f
};

// Row i weights the four control points for t^i: row 0 sums to about 1, the others to 0.
const float BSplineBasisArray[16] =
{
     0.16666f, 0.66666f,  0.16666f, 0.0f,
    -0.5f,     0.0f,      0.5f,     0.0f,
     0.5f,    -1.0f,      0.5f,     0.0f,
    -0.16666f, 0.5f,     -0.5f,     0.16666f
};

// At t = 0 only row 0 counts, so the curve starts on the second control point.
const float CatmullRomBasisArray[16] =
{
     0.0f,  1.0f,  0.0f,  0.0f,
    -0.5f,  0.0f,  0.5f,  0.0f,
     1.0f, -2.5f,  2.0f, -0.5f,
    -0.5f,  1.5f, -1.5f,  0.5f
};
// clang-format on

} // namespace foundation
