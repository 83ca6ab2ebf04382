#ifndef VORN_SPLINE_H
#define VORN_SPLINE_H

#include "Vorn/CubicBasis.h"

#include <Imath/ImathColor.h>

#include <map>

// A spline: a cubic basis and control points (position to value), kept in ascending position;
// several points may share a position. A plain value type.

namespace Vorn
{

template <typename X, typename Y>
class Spline
{
public:
    typedef X XType;
    typedef Y YType;
    typedef CubicBasis<X> Basis;
    typedef std::multimap<X, Y> PointContainer;

    explicit Spline(const Basis& basis = Basis::catmullRom(),
                    const PointContainer& points = PointContainer())
        : basis(basis), points(points)
    {
    }

    // Equal bases and equal points (positions and values, exactly).
    bool operator==(const Spline& other) const
    {
        return basis == other.basis && points == other.points;
    }
    bool operator!=(const Spline& other) const { return !(*this == other); }

    Basis basis;
    PointContainer points;
};

typedef Spline<float, float> Splineff;
typedef Spline<float, Imath::Color3<float>> SplinefColor3f;

} // namespace Vorn

#endif // VORN_SPLINE_H
