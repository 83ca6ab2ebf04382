#pragma once

namespace foundation
{

// The bases of curve control points. A curve object stores cubic segments in Bezier form and
// converts B-spline and Catmull-Rom windows with the matrices below.
//
// As in appleseed, nothing of this header is exported from the library: the enumeration is all
// that code outside it can use (a call of get_curve_basis_name(), or a read of the arrays, does
// not link). The function and the arrays are for the library's own use.
enum class CurveBasis
{
    Linear = 1,
    Bezier = 2,
    BSpline = 3,
    CatmullRom = 4
};

// "linear", "bezier", "b-spline", "catmull-rom"; "unknown" for any other value.
const char* get_curve_basis_name(const CurveBasis basis);

// Row-major 4x4 matrices, fractions written to five decimals (0.16666, 0.33333, 0.66666).
// BSplineBasisArray and CatmullRomBasisArray turn four control points into the coefficients of
// the cubic in increasing powers (1, t, t^2, t^3); BezierInverseBasisArray turns such coefficients
// into the four Bezier control points of the same cubic. So BezierInverse x BSpline turns a
// B-spline window into its Bezier form, and BezierInverse x CatmullRom a Catmull-Rom window.
extern const float BezierInverseBasisArray[16];
extern const float BSplineBasisArray[16];
extern const float CatmullRomBasisArray[16];

} // namespace foundation
