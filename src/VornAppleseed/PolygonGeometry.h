#ifndef VORNAPPLESEED_POLYGON_GEOMETRY_H
#define VORNAPPLESEED_POLYGON_GEOMETRY_H

// Private to the library: the geometry of one polygon, in double precision and on its own corner
// positions alone: its Newell normal, whether the fan of its corners can leave it, and its split
// into triangles. The mesh triangulation (Triangulation.h) uses it for the faces it cannot fan.

#include "EarIndex.h"

#include <Imath/ImathVec.h>

#include <cstdint>
#include <vector>

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

// Working memory of the polygon splits, kept across faces so that a mesh of many concave faces
// allocates it once. Fill `corners`, then read `triangles` after splitPolygon().
struct PolygonWork
{
    std::vector<Imath::V3d> corners;
    // The triangles of the last split face, three corners within the face each.
    std::vector<std::uint32_t> triangles;

    // Of the ear clipping: the corners in the face's plane, and the ring of those not yet cut off.
    std::vector<Point2> projected;
    std::vector<std::uint32_t> previous;
    std::vector<std::uint32_t> next;
    EarIndex earIndex;
    // Of the split at corners where the face touches itself: the pieces still to be split (their
    // corners one after the other, and where each starts and how many it has), the piece being
    // split, and its corners sorted by position.
    std::vector<std::uint32_t> pieceCorners;
    std::vector<std::uint32_t> pieceStarts;
    std::vector<std::uint32_t> piece;
    std::vector<std::uint32_t> byPosition;
    std::vector<Imath::V3d> piecePositions;
};

// Newell's normal of the polygon: twice its vector area, well defined for non-planar faces too.
Imath::V3d newellNormal(const std::vector<Imath::V3d>& corners);

// True when some corner turns against `normal` by more than rounding: the fan (0, i, i + 1) of
// such a face can leave it. Faces without a usable normal (degenerate, or not finite) count as
// convex: the fan is all that can be done for them.
bool hasReflexCorner(const std::vector<Imath::V3d>& corners, const Imath::V3d& normal);

// Splits the polygon held in `work.corners` into n - 2 triangles in the plane of `normal`, into
// `work.triangles` (positions within the face, each triangle in the face's winding): by ear
// clipping or, where the face touches itself at a corner without a bridge edge (two pieces that
// meet at one point), piece by piece, with two triangles of zero area at each such corner. Returns
// false, with `work.triangles` empty, when no clean split exists (a self-intersecting or badly
// non-planar face leaves no ear somewhere). Precondition: `normal` is finite and not zero.
bool splitPolygon(PolygonWork& work, const Imath::V3d& normal);

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_POLYGON_GEOMETRY_H
