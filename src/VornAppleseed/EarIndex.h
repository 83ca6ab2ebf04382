#ifndef VORNAPPLESEED_EAR_INDEX_H
#define VORNAPPLESEED_EAR_INDEX_H

// Private to the library: the test of an ear in the ear clipping of PolygonGeometry.cpp, the
// same everywhere, and the index that lets large rings run it on the corners near the ear alone.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

struct Point2
{
    double x;
    double y;
};

// Twice the signed area of the triangle (a, b, c): above 0 when it turns counter-clockwise.
inline double cross2(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// A ring of corners being clipped: the positions of a face's corners in its plane, and the links
// of the corners still in the ring (positions within the face).
struct Ring
{
    const std::vector<Point2>& projected;
    const std::vector<std::uint32_t>& previous;
    const std::vector<std::uint32_t>& next;

    bool turnsLeft(std::uint32_t corner) const
    {
        return cross2(projected[previous[corner]], projected[corner], projected[next[corner]]) >
               0.0;
    }
};

// The triangle a corner would cut off with its two neighbours, and its box.
struct Ear
{
    // Before, the corner, after.
    std::uint32_t corners[3];
    Point2 low;
    Point2 high;

    Ear(const Ring& ring, std::uint32_t corner)
        : corners{ring.previous[corner], corner, ring.next[corner]}
    {
        const Point2& a = ring.projected[corners[0]];
        const Point2& b = ring.projected[corners[1]];
        const Point2& c = ring.projected[corners[2]];
        low = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
        high = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
    }
};

// Whether corner `other` of the ring keeps the counter-clockwise `ear` from being cut off: it lies
// inside the ear or on its edges, away from the ear's own corners (a face that touches itself, a
// hole joined by a bridge edge, repeats positions), and does not turn left (in a simple polygon,
// a triangle that holds any corner holds one that does not turn left). A point outside the ear's
// box is outside the ear, whatever rounding makes of its sides; testing the box first also lets
// the ear index leave out every corner away from the ear.
inline bool blocksEar(const Ring& ring, const Ear& ear, std::uint32_t other)
{
    const Point2& o = ring.projected[other];
    if (!(o.x >= ear.low.x && o.x <= ear.high.x && o.y >= ear.low.y && o.y <= ear.high.y))
    {
        return false;
    }
    const Point2* corner[3] = {&ring.projected[ear.corners[0]], &ring.projected[ear.corners[1]],
                               &ring.projected[ear.corners[2]]};
    for (int k = 0; k < 3; ++k)
    {
        const Point2& from = *corner[k];
        const Point2& to = *corner[k == 2 ? 0 : k + 1];
        if (!((to.x - from.x) * (o.y - from.y) - (to.y - from.y) * (o.x - from.x) >= 0.0) ||
            (o.x == from.x && o.y == from.y))
        {
            return false;
        }
    }
    return !ring.turnsLeft(other);
}

// The corners of a large ring to clip, in a bounding-volume hierarchy of their positions in the
// face's plane, so that the test of an ear visits only the corners near it. The corners are
// sorted along a z-order curve of their positions, and each node splits its stretch of the order
// where its first and last places on the curve part (so in the middle of its cell, along x or
// y in turn), down to leaves of a few corners. Only corners that do not turn left can block an
// ear: they are the index's blockers, and each node keeps the box of its blockers and how many it
// has, so that the search passes over every node without one. The search climbs from the leaves
// of the ear's corners, whose paths it cannot leave out. Clipping an ear changes how its two
// neighbours turn; they are updated as it is cut off.
class EarIndex
{
public:
    // Rings of this many corners or more are clipped through the index; smaller ones are
    // searched corner by corner, which is quicker there. Both find the same ears.
    static constexpr std::uint32_t SmallestRing = 49;

    // Rings of this many corners or more also keep their blockers' positions by entry, so that a
    // leaf is read in one pass: that is quicker once a ring's arrays outgrow the caches, and
    // slower while they stay in them (measured at 10^4 and 10^3 corners).
    static constexpr std::uint32_t CopiedRing = 4096;

    // Indexes the ring of `count` corners through `first`, of a face of `faceSize` corners.
    void build(const Ring& ring, std::uint32_t first, std::uint32_t count, size_t faceSize);

    // Whether some corner of the ring blocks `ear` (blocksEar()), after `ear.corners[1]` is
    // found to turn left.
    bool blocked(const Ring& ring, const Ear& ear) const;

    // After the ear at `corner` is cut off: it leaves the ring, and its neighbours turn anew.
    void cut(const Ring& ring, std::uint32_t corner);

    // What the search reads of a node: the box of its blockers, in floats rounded outwards so
    // that it holds them (it only grows while a ring is clipped, and holds its children's boxes),
    // how many blockers a leaf holds or how many of its children hold some, the first of its two
    // children, next to each other (0 for a leaf), its parent and the parent's other child (0 for
    // the root). 32 bytes.
    struct alignas(32) Node
    {
        float low[2];
        float high[2];
        std::uint32_t blockers;
        std::uint32_t children;
        std::uint32_t parent;
        std::uint32_t sibling;
    };

    // The rest of a node: its corners, the entries from `begin` to `end - 1`, and the places on
    // the curve of the corners just before and just after its own (where there are).
    struct Span
    {
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t keyBefore;
        std::uint32_t keyAfter;
    };

    // A position rounded to floats, to the nearest: rounding keeps the order of values, so a point
    // in a box is in that box rounded outwards.
    struct FloatPoint
    {
        float x;
        float y;
    };

private:
    // The corners a leaf holds at most.
    static constexpr std::uint32_t LeafSize = 16;
    // More than the levels of nodes: 32 of places on the curve, then halving 32-bit counts.
    static constexpr size_t MaxDepth = 72;

    // The place of `p` on the curve.
    std::uint32_t curveKey(const Point2& p) const;
    void setBlocking(const Ring& ring, std::uint32_t corner, bool blocking);
    // blocked(), reading the leaves' copy of their blockers' positions when `Copied`.
    template <bool Copied>
    bool search(const Ring& ring, const Ear& ear) const;

    // The ring's corners in z-order, each as its place on the curve in the high half and the
    // corner in the low half, and the radix sort's other buffer. Once the corners are sorted, a
    // ring of CopiedRing corners or more keeps in that buffer, by entry, the bits of the
    // FloatPoint of the corner while it blocks, else of not-a-number, which no box holds.
    std::vector<std::uint64_t> m_entries;
    std::vector<std::uint64_t> m_sorting;
    bool m_copied = false;
    // The root first, each node's children after it, and a node's descendants near it: they are
    // made depth first, from the list of nodes still to split.
    std::vector<Node> m_nodes;
    std::vector<Span> m_spans;
    std::vector<std::uint32_t> m_unsplit;
    // By position within the face: the leaf that holds the corner, its entry (where the
    // positions are copied), and whether it blocks now (it is in the ring and does not turn
    // left).
    std::vector<std::uint32_t> m_leafOf;
    std::vector<std::uint32_t> m_entryOf;
    std::vector<std::uint8_t> m_blocking;
    // Where positions fall on the curve: 16 bits each of x and y, from the ring's box.
    Point2 m_origin = {0.0, 0.0};
    Point2 m_scale = {0.0, 0.0};
};

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_EAR_INDEX_H
