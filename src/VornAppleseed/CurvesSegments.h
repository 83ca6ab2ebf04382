#ifndef VORNAPPLESEED_CURVES_SEGMENTS_H
#define VORNAPPLESEED_CURVES_SEGMENTS_H

// Private to the library: the segment loop of the curves conversion, which pushes every segment
// of the curves into the curve object as one window, in order, each control point's values read
// from the checked channels (CurvesVariables.h). Plain and allocation-free: nothing is checked in
// it, as the topology and the channels were checked before.

#include <Imath/ImathVec.h>

namespace VornScene
{
class CurvesPrimitive;
} // namespace VornScene

namespace renderer
{
class CurveObject;
} // namespace renderer

namespace VornAppleseed
{
namespace CurvesAlgo
{
namespace Detail
{

struct Channels;

// How a basis's segments are pushed.
enum class Shape
{
    // Two ends, as curve-1 segments.
    Linear,
    // Four control points in Bezier form, stored as they are.
    Bezier,
    // Four control points that the curve object turns into Bezier form (B-spline, Catmull-Rom).
    Converted,
};

// Pushes every segment of `curves`, as windows of `shape`, into `object`, whose basis, segment
// count and reservation are set: points from `p` (a value per vertex), widths, colours and
// opacities from `channels`.
void pushSegments(renderer::CurveObject& object, Shape shape,
                  const VornScene::CurvesPrimitive& curves, const Imath::V3f* p,
                  const Channels& channels);

} // namespace Detail
} // namespace CurvesAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CURVES_SEGMENTS_H
