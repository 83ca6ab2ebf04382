#ifndef VORNAPPLESEED_TRIANGULATION_H
#define VORNAPPLESEED_TRIANGULATION_H

// Private to the library: the walk that turns a mesh's faces into triangles, for every pass of the
// mesh conversion that follows the triangles (records, values per triangle corner, keys).

#include "AlwaysInline.h"
#include "PolygonGeometry.h"

#include <Imath/ImathVec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Runs of quads are tested on AVX lanes where the compiler can target them and the processor has
// them; elsewhere one quad at a time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VORN_QUAD_TEST_AVX 1
#else
#define VORN_QUAD_TEST_AVX 0
#endif

namespace VornScene
{
class MeshPrimitive;
} // namespace VornScene

namespace VornAppleseed
{
namespace MeshAlgo
{
namespace Detail
{

// How the faces of a mesh become triangles: a convex face (every triangle and, in practice,
// nearly every quad) is the fan (0, i, i + 1) of its corners; a face with a reflex corner is split
// by splitPolygon(), and falls back to the fan where that fails. Faces are tested as they are
// walked, so a walk reads the face sizes, ids and positions once and stores nothing per face; the
// result depends on the face alone, so every walk gives the same triangles.
class Triangulation
{
public:
    Triangulation() = default;

    // Precondition: every id is below points.size(); `mesh` and `points` outlive the walks.
    Triangulation(const VornScene::MeshPrimitive& mesh, const std::vector<Imath::V3f>& points);

    size_t cornerCount() const { return m_cornerCount; }

    // The mesh's vertex ids.
    const int* ids() const { return m_ids; }

    size_t triangleCount() const { return m_triangleCount; }

    bool changesCorners() const { return m_triangleCount * 3 != m_cornerCount; }

    // Calls f(a, b, c) for every triangle in order, with the positions of its corners in the
    // mesh's vertex-id list (so also in a face-varying variable).
    template <typename F>
    void forEachTriangle(F&& f) const
    {
        if (!m_sizes)
        {
            return;
        }
        if (!changesCorners())
        {
            for (size_t corner = 0; corner < m_cornerCount; corner += 3)
            {
                f(corner, corner + 1, corner + 2);
            }
            return;
        }
        const int* sizes = m_sizes->data();
        const size_t faceCount = m_sizes->size();
        const auto fan = [&f](size_t offset) VORN_ALWAYS_INLINE
        {
            f(offset, offset + 1, offset + 2);
            f(offset, offset + 2, offset + 3);
        };
        size_t offset = 0;
        size_t face = 0;
        while (face < faceCount)
        {
#if VORN_QUAD_TEST_AVX
            // Runs of quads, the bulk of most meshes, are tested several at a time.
            if (m_vectorQuads && face + QuadLanes <= faceCount &&
                std::all_of(sizes + face, sizes + face + QuadLanes, [](int n) { return n == 4; }))
            {
                const unsigned clean = cleanQuadFans(m_points, m_pointCount, m_ids + offset);
                if (clean == (1u << QuadLanes) - 1)
                {
                    for (const size_t end = offset + 4 * QuadLanes; offset < end; offset += 4)
                    {
                        fan(offset);
                    }
                }
                else
                {
                    for (size_t q = 0; q < QuadLanes; ++q, offset += 4)
                    {
                        if (clean & (1u << q))
                        {
                            fan(offset);
                        }
                        else
                        {
                            triangulateFace(offset, 4, f);
                        }
                    }
                }
                face += QuadLanes;
                continue;
            }
#endif
            const size_t n = size_t(sizes[face]);
            if (n == 4 && quadFanIsClean(m_ids + offset))
            {
                fan(offset);
            }
            else
            {
                triangulateFace(offset, n, f);
            }
            offset += n;
            ++face;
        }
    }

private:
    Triangulation(const std::vector<int>& sizes, const std::vector<int>& ids,
                  const std::vector<Imath::V3f>& points);

    // How clearly a quad's triangles must turn with its normal, relative to the normal's squared
    // length, to keep the fan without the careful test.
    static constexpr float QuadMargin = 1e-3f;

    // The quads cleanQuadFans() tests at once.
    static constexpr size_t QuadLanes = 8;

#if VORN_QUAD_TEST_AVX
    // quadFanIsClean() of the eight quads whose corners start at `ids`, one per lane, as bit q of
    // the result for quad q: each lane does the same operations in the same order. Needs AVX.
    __attribute__((target("avx"))) static unsigned cleanQuadFans(const Imath::V3f* points,
                                                                 size_t pointCount, const int* ids);
#endif
    // The triangles of a face that is not a clean quad: the fan of a triangle, or of a face
    // without a reflex corner or that splitPolygon() cannot split; otherwise the split.
    template <typename F>
    void triangulateFace(size_t offset, size_t n, F& f) const
    {
        if (n == 3 || !split(offset, n))
        {
            for (size_t i = 2; i < n; ++i)
            {
                f(offset, offset + i - 1, offset + i);
            }
        }
        else
        {
            const std::vector<std::uint32_t>& triangles = m_work->triangles;
            for (size_t t = 0; t < triangles.size(); t += 3)
            {
                f(offset + triangles[t], offset + triangles[t + 1], offset + triangles[t + 2]);
            }
        }
    }

    // True when the quad's fan (0, 1, 2), (0, 2, 3) clearly stays inside it: both triangles turn
    // with the quad's normal by a clear margin. Single precision, as this runs for every quad;
    // a quad it does not clear goes to the careful test of split(), which keeps the fan for every
    // quad without a reflex corner. Not-a-number positions fail here and keep the fan there.
    bool quadFanIsClean(const int* ids) const
    {
        // With d the diagonal 0-2, the fan's triangles have twice the vector areas a and b, and
        // the quad's normal (Newell's, from the two diagonals) is their sum.
        const Imath::V3f& p0 = m_points[size_t(ids[0])];
        const Imath::V3f d = m_points[size_t(ids[2])] - p0;
        const Imath::V3f a = (m_points[size_t(ids[1])] - p0).cross(d);
        const Imath::V3f b = d.cross(m_points[size_t(ids[3])] - p0);
        const Imath::V3f normal = a + b;
        const float margin = QuadMargin * normal.length2();
        return a.dot(normal) > margin && b.dot(normal) > margin;
    }

    // Splits the face of `n` corners from `offset` into m_work.triangles when it has a reflex
    // corner and splitPolygon() succeeds; false when the fan is to be used. Defined here, so that
    // the walks of quads can have it made for four corners.
    bool split(size_t offset, size_t n) const
    {
        PolygonWork& work = m_work ? *m_work : firstWork();
        work.corners.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            const Imath::V3f& p = m_points[size_t(m_ids[offset + i])];
            work.corners[i] = Imath::V3d(p.x, p.y, p.z);
        }
        const Imath::V3d normal = newellNormal(work.corners);
        work.triangles.clear();
        return hasReflexCorner(work.corners, normal) && splitPolygon(work, normal);
    }

    const std::vector<int>* m_sizes = nullptr;
    const int* m_ids = nullptr;
    const Imath::V3f* m_points = nullptr;
    size_t m_pointCount = 0;
    size_t m_cornerCount = 0;
    size_t m_triangleCount = 0;
    bool m_vectorQuads = false;
    // m_work made, at the first split; out of line, so that the splits' loop stays small.
    PolygonWork& firstWork() const;

    // Working memory of the splits, kept across faces and walks (a walk is single-threaded); made
    // in place at the first split, so that a mesh without one, such as most small meshes, neither
    // makes nor frees it.
    mutable std::optional<PolygonWork> m_work;
};

} // namespace Detail
} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_TRIANGULATION_H
