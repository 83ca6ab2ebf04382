#ifndef VORNAPPLESEED_TEST_SPLINE_TEST_UTILS_H
#define VORNAPPLESEED_TEST_SPLINE_TEST_UTILS_H

// Spline parameter values for the tests of their conversion, and the matrices of the toolkit's
// standard bases written as numbers (the b-spline's as the nearest floats), so that a basis made
// from them is not one of the toolkit's own instances and building it builds none of those.

#include "Vorn/CubicBasis.h"
#include "Vorn/Spline.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>

#include <utility>
#include <vector>

namespace SplineTestUtils
{

inline const float kSixth = 0.16666667f;
inline const float kTwoThirds = 0.66666669f;
inline const Imath::M44f kBezierMatrix(-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0);
inline const Imath::M44f kLinearMatrix(0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0);
inline const Imath::M44f kBSplineMatrix(-kSixth, 0.5f, -0.5f, kSixth, 0.5f, -1, 0.5f, 0, -0.5f, 0,
                                        0.5f, 0, kSixth, kTwoThirds, kSixth, 0);

// A float spline of `basis` through (position, value) `points`.
inline Vorn::DataPtr floatSpline(const Vorn::CubicBasisf& basis,
                                 const std::vector<std::pair<float, float>>& points)
{
    Vorn::Splineff spline(basis);
    for (const auto& [position, value] : points)
    {
        spline.points.insert({position, value});
    }
    return new Vorn::SplineffData(spline);
}

// A colour spline of `basis` through (position, colour) `points`.
inline Vorn::DataPtr colourSpline(const Vorn::CubicBasisf& basis,
                                  const std::vector<std::pair<float, Imath::Color3f>>& points)
{
    Vorn::SplinefColor3f spline(basis);
    for (const auto& [position, value] : points)
    {
        spline.points.insert({position, value});
    }
    return new Vorn::SplinefColor3fData(spline);
}

} // namespace SplineTestUtils

#endif // VORNAPPLESEED_TEST_SPLINE_TEST_UTILS_H
