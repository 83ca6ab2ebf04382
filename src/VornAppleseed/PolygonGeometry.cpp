#include "PolygonGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

using VornAppleseed::MeshAlgo::Detail::Point2;
using VornAppleseed::MeshAlgo::Detail::PolygonWork;

double cross2(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

bool equal(const Point2& a, const Point2& b)
{
    return a.x == b.x && a.y == b.y;
}

// Whether `p` lies inside or on the counter-clockwise triangle (a, b, c).
bool inTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    const auto side = [&p](const Point2& from, const Point2& to)
    { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
    return side(a, b) >= 0.0 && side(b, c) >= 0.0 && side(c, a) >= 0.0;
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

// Cuts the ring of `count` corners through `first` into count - 2 ears, appending their corners
// to `triangles`. Returns false, with `triangles` as it was, when no ear is left somewhere.
bool clipRing(PolygonWork& work, std::uint32_t first, std::uint32_t count,
              std::vector<std::uint32_t>& triangles)
{
    const size_t start = triangles.size();
    const auto isEar = [&work](std::uint32_t corner)
    {
        const std::uint32_t before = work.previous[corner];
        const std::uint32_t after = work.next[corner];
        const Point2& p = work.projected[before];
        const Point2& q = work.projected[corner];
        const Point2& r = work.projected[after];
        if (!(cross2(p, q, r) > 0.0))
        {
            return false;
        }
        // Only a corner that does not turn left can block an ear, and not one standing on the
        // ear's own corners: a face that touches itself (a hole joined by a bridge edge) repeats
        // positions.
        for (std::uint32_t other = work.next[after]; other != before; other = work.next[other])
        {
            const Point2& o = work.projected[other];
            if (inTriangle(o, p, q, r) && !equal(o, p) && !equal(o, q) && !equal(o, r) &&
                !(cross2(work.projected[work.previous[other]], o,
                         work.projected[work.next[other]]) > 0.0))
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
    triangles.insert(triangles.end(), {work.previous[corner], corner, work.next[corner]});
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
    projectAndLink(work, normal);
    return clipRing(work, 0, std::uint32_t(work.corners.size()), work.triangles);
}
