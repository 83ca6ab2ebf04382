#include "PolygonGeometry.h"

#include "AlwaysInline.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

using VornAppleseed::MeshAlgo::Detail::blocksEar;
using VornAppleseed::MeshAlgo::Detail::cross2;
using VornAppleseed::MeshAlgo::Detail::Ear;
using VornAppleseed::MeshAlgo::Detail::EarIndex;
using VornAppleseed::MeshAlgo::Detail::hasReflexCorner;
using VornAppleseed::MeshAlgo::Detail::newellNormal;
using VornAppleseed::MeshAlgo::Detail::Point2;
using VornAppleseed::MeshAlgo::Detail::PolygonWork;
using VornAppleseed::MeshAlgo::Detail::Ring;

// Whether the triangle (a, b, c) turns clockwise by more than rounding, with the tolerance of the
// reflex-corner test.
bool turnsOver(const Point2& a, const Point2& b, const Point2& c)
{
    const double turn = cross2(a, b, c);
    const double in = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double out = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    return turn < 0.0 && turn * turn > 1e-24 * in * out;
}

// Puts the corners into the plane of `normal`, on axes u and v with (u, v, normal) right-handed
// so that the face turns counter-clockwise (measured in that plane, ears agree with the
// reflex-corner test), and links them into the ring of the whole face.
void projectAndLink(PolygonWork& work, const Imath::V3d& normal)
{
    const std::uint32_t n = std::uint32_t(work.corners.size());
    const Imath::V3d a(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
    const Imath::V3d least = a.x <= a.y && a.x <= a.z ? Imath::V3d(1, 0, 0)
                             : a.y <= a.z             ? Imath::V3d(0, 1, 0)
                                                      : Imath::V3d(0, 0, 1);
    const Imath::V3d w = normal.normalized();
    const Imath::V3d u = least.cross(w).normalized();
    const Imath::V3d v = w.cross(u);
    work.projected.resize(n);
    work.previous.resize(n);
    work.next.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        work.projected[i] = {work.corners[i].dot(u), work.corners[i].dot(v)};
        work.previous[i] = i == 0 ? n - 1 : i - 1;
        work.next[i] = i + 1 == n ? 0 : i + 1;
    }
}

// Links the `count` corners at `corners` (positions within the face, in order) into a ring of
// their own.
void link(PolygonWork& work, const std::uint32_t* corners, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t corner = corners[i];
        work.previous[corner] = corners[i == 0 ? count - 1 : i - 1];
        work.next[corner] = corners[i + 1 == count ? 0 : i + 1];
    }
}

// Cuts the ring of `count` corners through `first` into count - 2 ears, appending their corners
// to `triangles`. Returns false, with `triangles` as it was, when no ear is left somewhere.
inline VORN_ALWAYS_INLINE bool clipRing(PolygonWork& work, std::uint32_t first, std::uint32_t count,
                                        std::vector<std::uint32_t>& triangles)
{
    const size_t start = triangles.size();
    const Ring ring{work.projected, work.previous, work.next};
    const bool indexed = count >= EarIndex::SmallestRing;
    if (indexed)
    {
        work.earIndex.build(ring, first, count, work.corners.size());
    }
    const auto isEar = [&](std::uint32_t corner)
    {
        if (!ring.turnsLeft(corner))
        {
            return false;
        }
        const Ear ear(ring, corner);
        if (indexed)
        {
            return !work.earIndex.blocked(ring, ear);
        }
        for (std::uint32_t other = work.next[ear.corners[2]]; other != ear.corners[0];
             other = work.next[other])
        {
            if (blocksEar(ring, ear, other))
            {
                return false;
            }
        }
        return true;
    };

    std::uint32_t corner = first;
    std::uint32_t remaining = count;
    std::uint32_t tried = 0;
    while (remaining > 3)
    {
        if (isEar(corner))
        {
            const std::uint32_t before = work.previous[corner];
            const std::uint32_t after = work.next[corner];
            triangles.insert(triangles.end(), {before, corner, after});
            work.next[before] = after;
            work.previous[after] = before;
            if (indexed)
            {
                work.earIndex.cut(ring, corner);
            }
            --remaining;
            tried = 0;
            corner = after;
        }
        else if (++tried == remaining)
        {
            triangles.resize(start);
            return false;
        }
        else
        {
            corner = work.next[corner];
        }
    }
    // The last triangle is what is left, tested by no ear: where the face touches itself it can
    // be turned over, and then there is no clean split.
    const std::uint32_t before = work.previous[corner];
    const std::uint32_t after = work.next[corner];
    if (turnsOver(work.projected[before], work.projected[corner], work.projected[after]))
    {
        triangles.resize(start);
        return false;
    }
    triangles.insert(triangles.end(), {before, corner, after});
    return true;
}

// Puts into `work.piecePositions` the corner positions of `work.piece` from its position `from`,
// `count` of them, going round, in place of what it held.
void gatherPiecePositions(PolygonWork& work, size_t from, size_t count)
{
    const size_t m = work.piece.size();
    work.piecePositions.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        work.piecePositions[i] = work.corners[work.piece[(from + i) % m]];
    }
}

// Whether the corners of `work.piece` from its position `from`, `count` of them, turn with
// `normal`.
bool turnsWith(PolygonWork& work, const Imath::V3d& normal, size_t from, size_t count)
{
    gatherPiecePositions(work, from, count);
    return newellNormal(work.piecePositions).dot(normal) > 0.0;
}

// Whether `work.piece` may be split where its corners a < b touch: into the corners a ... b - 1
// and b ... a - 1, each of which must hold at least two corners and turn with `normal` (a
// loop that turns against it is a hole), and with no edge walked there both ways (a bridge to a
// hole, which ear clipping handles as it stands).
bool touchesAt(PolygonWork& work, const Imath::V3d& normal, size_t a, size_t b)
{
    const std::vector<std::uint32_t>& piece = work.piece;
    const size_t m = piece.size();
    if (b - a < 2 || m - (b - a) < 2)
    {
        return false;
    }
    const auto at = [&](size_t i) -> const Imath::V3d& { return work.corners[piece[i % m]]; };
    if (at(a + 1) == at(b - 1) || at(a + m - 1) == at(b + 1))
    {
        return false;
    }
    return turnsWith(work, normal, a, b - a) && turnsWith(work, normal, b, m - (b - a));
}

// Finds two corners a < b of `work.piece` where it touches itself (see touchesAt). Corners at
// one position are tried in pairs that follow each other round the piece, so that each piece
// cut off holds no other corner of that position; a face of many pieces meeting at one point is
// thus cut one piece at a time.
bool findTouchingCorners(PolygonWork& work, const Imath::V3d& normal, size_t& a, size_t& b)
{
    const std::vector<std::uint32_t>& piece = work.piece;
    const size_t m = piece.size();
    std::vector<std::uint32_t>& order = work.byPosition;
    order.resize(m);
    for (size_t i = 0; i < m; ++i)
    {
        order[i] = std::uint32_t(i);
    }
    const auto key = [&](std::uint32_t i)
    {
        const Imath::V3d& p = work.corners[piece[i]];
        return std::make_tuple(p.x, p.y, p.z, i);
    };
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t i, std::uint32_t j) { return key(i) < key(j); });
    for (size_t first = 0; first < m;)
    {
        size_t end = first + 1;
        while (end < m && work.corners[piece[order[end]]] == work.corners[piece[order[first]]])
        {
            ++end;
        }
        for (size_t k = first; k + 1 < end; ++k)
        {
            if (touchesAt(work, normal, order[k], order[k + 1]))
            {
                a = order[k];
                b = order[k + 1];
                return true;
            }
        }
        if (end - first > 2 && touchesAt(work, normal, order[first], order[end - 1]))
        {
            a = order[first];
            b = order[end - 1];
            return true;
        }
        first = end;
    }
    return false;
}

// Splits `work.piece`, which touches itself nowhere, into its triangles: a triangle as it is, a
// piece without a reflex corner as its fan, any other by ear clipping. False when that fails.
bool splitPiece(PolygonWork& work, const Imath::V3d& normal)
{
    const std::vector<std::uint32_t>& piece = work.piece;
    const std::uint32_t m = std::uint32_t(piece.size());
    if (m > 3)
    {
        gatherPiecePositions(work, 0, m);
        if (hasReflexCorner(work.piecePositions, normal))
        {
            link(work, piece.data(), m);
            return clipRing(work, piece[0], m, work.triangles);
        }
    }
    for (std::uint32_t i = 2; i < m; ++i)
    {
        work.triangles.insert(work.triangles.end(), {piece[0], piece[i - 1], piece[i]});
    }
    return true;
}

// The split of a face that ear clipping could not split: cut where it touches itself into pieces
// (two zero-area triangles at each cut keep the count at n - 2), and each piece split on its own.
// False, with no triangles, when the face touches itself nowhere or a piece cannot be split.
bool splitAtTouchingCorners(PolygonWork& work, const Imath::V3d& normal)
{
    const std::uint32_t n = std::uint32_t(work.corners.size());
    work.triangles.clear();
    work.pieceCorners.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        work.pieceCorners[i] = i;
    }
    // Pairs of (start, count) in pieceCorners; the last piece pushed is the last one there.
    work.pieceStarts.assign({0, n});
    bool whole = true;
    while (!work.pieceStarts.empty())
    {
        const std::uint32_t count = work.pieceStarts.back();
        work.pieceStarts.pop_back();
        const std::uint32_t start = work.pieceStarts.back();
        work.pieceStarts.pop_back();
        work.piece.assign(work.pieceCorners.begin() + start,
                          work.pieceCorners.begin() + start + count);
        work.pieceCorners.resize(start);

        size_t a = 0;
        size_t b = 0;
        if (findTouchingCorners(work, normal, a, b))
        {
            const std::vector<std::uint32_t>& piece = work.piece;
            const size_t m = piece.size();
            work.triangles.insert(work.triangles.end(),
                                  {piece[(a + m - 1) % m], piece[a], piece[b]});
            work.triangles.insert(work.triangles.end(), {piece[b - 1], piece[b], piece[a]});
            work.pieceStarts.insert(
                work.pieceStarts.end(),
                {std::uint32_t(work.pieceCorners.size()), std::uint32_t(b - a)});
            work.pieceCorners.insert(work.pieceCorners.end(), piece.begin() + a, piece.begin() + b);
            work.pieceStarts.insert(
                work.pieceStarts.end(),
                {std::uint32_t(work.pieceCorners.size()), std::uint32_t(m - (b - a))});
            work.pieceCorners.insert(work.pieceCorners.end(), piece.begin() + b, piece.end());
            work.pieceCorners.insert(work.pieceCorners.end(), piece.begin(), piece.begin() + a);
        }
        else if (whole || !splitPiece(work, normal))
        {
            work.triangles.clear();
            return false;
        }
        whole = false;
    }
    return true;
}

} // namespace

Imath::V3d VornAppleseed::MeshAlgo::Detail::newellNormal(const std::vector<Imath::V3d>& corners)
{
    Imath::V3d normal(0.0);
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Imath::V3d& a = corners[i];
        const Imath::V3d& b = corners[i + 1 == n ? 0 : i + 1];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

bool VornAppleseed::MeshAlgo::Detail::hasReflexCorner(const std::vector<Imath::V3d>& corners,
                                                      const Imath::V3d& normal)
{
    const double normalLength2 = normal.length2();
    if (!(normalLength2 > 0.0) || !std::isfinite(normalLength2))
    {
        return false;
    }
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Imath::V3d in = corners[i] - corners[i == 0 ? n - 1 : i - 1];
        const Imath::V3d out = corners[i + 1 == n ? 0 : i + 1] - corners[i];
        const double turn = in.cross(out).dot(normal);
        // A relative tolerance keeps nearly straight corners of convex faces on the fan.
        if (turn < 0.0 && turn * turn > 1e-24 * in.length2() * out.length2() * normalLength2)
        {
            return true;
        }
    }
    return false;
}

bool VornAppleseed::MeshAlgo::Detail::splitPolygon(PolygonWork& work, const Imath::V3d& normal)
{
    work.triangles.clear();
    // Every split makes n - 2 triangles.
    work.triangles.reserve(3 * (work.corners.size() - 2));
    projectAndLink(work, normal);
    return clipRing(work, 0, std::uint32_t(work.corners.size()), work.triangles) ||
           splitAtTouchingCorners(work, normal);
}
