#include "VornAppleseed/MeshAlgo.h"

#include "KeyPoses.h"
#include "SampleTimes.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VORN_QUAD_TEST_AVX 1
#else
#define VORN_QUAD_TEST_AVX 0
#endif

// For the few small functions of the per-element loops that the compiler would otherwise call.
#if defined(__GNUC__)
#define VORN_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VORN_ALWAYS_INLINE
#endif

namespace
{

using VornScene::PrimitiveVariable;

// Read through the plain typed-data class: it has the type id of Vorn::V3fVectorData (so the
// is-a test is the same) and is also the right static type for typed data made without a
// geometric interpretation.
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;
using V2fValues = Vorn::TypedData<std::vector<Imath::V2f>>;

const char* const WarningContext = "ToAppleseedMeshConverter::doConversion";
const char* const UnsupportedPrimitive = "Unsupported primitive";
const char* const NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";

// --- Triangulation -----------------------------------------------------------------------------

struct Point2
{
    double x;
    double y;
};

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

// Working memory of the ear clipping, kept across faces so that a mesh of many concave faces
// allocates it once.
struct EarClipping
{
    std::vector<Imath::V3d> corners;
    std::vector<Point2> projected;
    std::vector<std::uint32_t> previous;
    std::vector<std::uint32_t> next;
    // The triangles of the last split face, three corners within the face each.
    std::vector<std::uint32_t> triangles;
};

// Newell's normal of the polygon: twice its vector area, well defined for non-planar faces too.
Imath::V3d newellNormal(const std::vector<Imath::V3d>& corners)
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

// True when some corner turns against `normal` by more than rounding: the fan (0, i, i + 1) of
// such a face can leave it. Faces without a usable normal (degenerate, or not finite) count as
// convex: the fan is all that can be done for them.
bool hasReflexCorner(const std::vector<Imath::V3d>& corners, const Imath::V3d& normal)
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

// Splits the polygon held in `work.corners` into n - 2 triangles by ear clipping in the plane of
// `normal`, appending their corners (positions within the face, each triangle in the face's
// winding) to `triangles`. Returns false, with `triangles` unchanged, when no clean split exists
// (a self-intersecting or badly non-planar face leaves no ear somewhere).
bool clipEars(EarClipping& work, const Imath::V3d& normal, std::vector<std::uint32_t>& triangles)
{
    const std::uint32_t n = std::uint32_t(work.corners.size());
    // Axes u and v of the face's plane, with (u, v, normal) right-handed so that the face turns
    // counter-clockwise; measured in that plane, ears agree with the reflex-corner test.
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

    std::uint32_t corner = 0;
    std::uint32_t remaining = n;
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

// How the faces of a mesh become triangles: a convex face (every triangle and, in practice,
// nearly every quad) is the fan (0, i, i + 1) of its corners; a face with a reflex corner is split
// by ear clipping, and falls back to the fan where that fails. Faces are tested as they are
// walked, so a walk reads the face sizes, ids and positions once and stores nothing per face; the
// result depends on the face alone, so every walk gives the same triangles.
class Triangulation
{
public:
    Triangulation() = default;

    // Precondition: every id is below points.size(); `mesh` and `points` outlive the walks.
    Triangulation(const VornScene::MeshPrimitive& mesh, const std::vector<Imath::V3f>& points)
        : m_sizes(&mesh.verticesPerFace()->readable()), m_ids(mesh.vertexIds()->readable().data()),
          m_points(points.data()), m_pointCount(points.size()),
          m_cornerCount(mesh.vertexIds()->readable().size()),
          m_triangleCount(m_cornerCount - 2 * m_sizes->size()),
          m_vectorQuads(vectorQuadsAvailable())
    {
    }

    size_t cornerCount() const { return m_cornerCount; }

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
            // Runs of quads, the bulk of most meshes, are tested several at a time.
            if (m_vectorQuads && face + QuadLanes <= faceCount &&
                std::all_of(sizes + face, sizes + face + QuadLanes, [](int n) { return n == 4; }))
            {
                const unsigned clean = cleanQuadFans(m_ids + offset);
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
    Imath::V3d at(const int* ids, int k) const
    {
        const Imath::V3f& p = m_points[size_t(ids[k])];
        return Imath::V3d(p.x, p.y, p.z);
    }

    // The triangles of a face that is not a clean quad: the fan of a triangle, or of a face
    // without a reflex corner or that ear clipping cannot split; otherwise the split.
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
            for (size_t t = 0; t < m_work.triangles.size(); t += 3)
            {
                f(offset + m_work.triangles[t], offset + m_work.triangles[t + 1],
                  offset + m_work.triangles[t + 2]);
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

    // The quads cleanQuadFans() tests at once.
    static constexpr size_t QuadLanes = 8;

    // Whether this processor has the vector lanes of cleanQuadFans().
    static bool vectorQuadsAvailable()
    {
#if VORN_QUAD_TEST_AVX
        static const bool avx = __builtin_cpu_supports("avx");
        return avx;
#else
        return false;
#endif
    }

#if VORN_QUAD_TEST_AVX
    // quadFanIsClean() of eight quads whose corners start at `ids`, one per lane, as bit q of the
    // result for quad q: each lane does the same operations in the same order. A point is read
    // 16 bytes wide unless it is the last one.
    __attribute__((target("avx"))) unsigned cleanQuadFans(const int* ids) const
    {
        const __m128i last = _mm_set1_epi32(int(m_pointCount - 1));
        __m128i readsLast = _mm_setzero_si128();
        for (int k = 0; k < 8; ++k)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + 4 * k));
            readsLast = _mm_or_si128(readsLast, _mm_cmpeq_epi32(four, last));
        }
        return _mm_testz_si128(readsLast, readsLast) ? cleanQuadFans<true>(ids)
                                                     : cleanQuadFans<false>(ids);
    }

    // A point as (x, y, z, w): w is the next point's x when `Wide`, else 0, reading no further
    // than the point's z.
    template <bool Wide>
    __attribute__((target("avx"))) __m128 load(int id) const
    {
        const float* p = &m_points[size_t(id)].x;
        if constexpr (Wide)
        {
            return _mm_loadu_ps(p);
        }
        // x and y as one 8-byte value: points are aligned to 4 bytes only.
        double xy;
        std::memcpy(&xy, p, sizeof xy);
        return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(p + 2));
    }

    // The corner differences of quads q (low half) and q + 4 (high half) as (x, y, z, w) vectors
    // are transposed into the coordinates of the eight quads; the w lanes are not used.
    template <bool Wide>
    __attribute__((target("avx"))) unsigned cleanQuadFans(const int* ids) const
    {
        __m256 e1[4];
        __m256 d[4];
        __m256 e3[4];
        for (int q = 0; q < 4; ++q, ids += 4)
        {
            __m256 p[4];
            for (int k = 0; k < 4; ++k)
            {
                p[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(load<Wide>(ids[k])),
                                            load<Wide>(ids[16 + k]), 1);
            }
            e1[q] = _mm256_sub_ps(p[1], p[0]);
            d[q] = _mm256_sub_ps(p[2], p[0]);
            e3[q] = _mm256_sub_ps(p[3], p[0]);
        }
        transpose(e1);
        transpose(d);
        transpose(e3);
        // a = e1 x d and b = d x e3, as Imath's cross(); n = a + b; then the dot products.
        const __m256 ax = _mm256_sub_ps(_mm256_mul_ps(e1[1], d[2]), _mm256_mul_ps(e1[2], d[1]));
        const __m256 ay = _mm256_sub_ps(_mm256_mul_ps(e1[2], d[0]), _mm256_mul_ps(e1[0], d[2]));
        const __m256 az = _mm256_sub_ps(_mm256_mul_ps(e1[0], d[1]), _mm256_mul_ps(e1[1], d[0]));
        const __m256 bx = _mm256_sub_ps(_mm256_mul_ps(d[1], e3[2]), _mm256_mul_ps(d[2], e3[1]));
        const __m256 by = _mm256_sub_ps(_mm256_mul_ps(d[2], e3[0]), _mm256_mul_ps(d[0], e3[2]));
        const __m256 bz = _mm256_sub_ps(_mm256_mul_ps(d[0], e3[1]), _mm256_mul_ps(d[1], e3[0]));
        const __m256 n[3] = {_mm256_add_ps(ax, bx), _mm256_add_ps(ay, by), _mm256_add_ps(az, bz)};
        const __m256 margin = _mm256_mul_ps(_mm256_set1_ps(QuadMargin), dot(n, n[0], n[1], n[2]));
        const __m256 an = dot(n, ax, ay, az);
        const __m256 bn = dot(n, bx, by, bz);
        return unsigned(_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(an, margin, _CMP_GT_OQ),
                                                         _mm256_cmp_ps(bn, margin, _CMP_GT_OQ))));
    }

    // (x * n.x + y * n.y) + z * n.z, lane by lane.
    __attribute__((target("avx"))) static __m256 dot(const __m256 (&n)[3], __m256 x, __m256 y,
                                                     __m256 z)
    {
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, n[0]), _mm256_mul_ps(y, n[1])),
                             _mm256_mul_ps(z, n[2]));
    }

    // Transposes the 4 x 4 matrix of rows r in each half.
    __attribute__((target("avx"))) static void transpose(__m256 (&r)[4])
    {
        const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
        const __m256 t1 = _mm256_unpacklo_ps(r[2], r[3]);
        const __m256 t2 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
        r[0] = _mm256_shuffle_ps(t0, t1, 0x44);
        r[1] = _mm256_shuffle_ps(t0, t1, 0xee);
        r[2] = _mm256_shuffle_ps(t2, t3, 0x44);
        r[3] = _mm256_shuffle_ps(t2, t3, 0xee);
    }
#else
    // Not used where vectorQuadsAvailable() is false; the same answers one quad at a time.
    unsigned cleanQuadFans(const int* ids) const
    {
        unsigned clean = 0;
        for (unsigned q = 0; q < QuadLanes; ++q)
        {
            clean |= unsigned(quadFanIsClean(ids + 4 * q)) << q;
        }
        return clean;
    }
#endif

    // How clearly a quad's triangles must turn with its normal, relative to the normal's squared
    // length, to keep the fan without the careful test.
    static constexpr float QuadMargin = 1e-3f;

    // Splits the face of `n` corners from `offset` into m_work.triangles when it has a reflex
    // corner and ear clipping succeeds; false when the fan is to be used.
    bool split(size_t offset, size_t n) const
    {
        m_work.corners.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            m_work.corners[i] = at(m_ids + offset, int(i));
        }
        const Imath::V3d normal = newellNormal(m_work.corners);
        m_work.triangles.clear();
        return hasReflexCorner(m_work.corners, normal) &&
               clipEars(m_work, normal, m_work.triangles);
    }

    const std::vector<int>* m_sizes = nullptr;
    const int* m_ids = nullptr;
    const Imath::V3f* m_points = nullptr;
    size_t m_pointCount = 0;
    size_t m_cornerCount = 0;
    size_t m_triangleCount = 0;
    bool m_vectorQuads = false;
    // Working memory of the splits, kept across faces and walks (a walk is single-threaded).
    mutable EarClipping m_work;
};

// An optional variable of the base conversion, with the word its warnings use for what is then
// not generated.
struct OptionalVariable
{
    const char* name;
    const char* generated;
};

constexpr OptionalVariable TexCoords = {"uv", "uvs"};
constexpr OptionalVariable Normals = {"N", "normals"};
constexpr OptionalVariable Tangents = {"uTangent", "tangents"};

// --- Normalisation -----------------------------------------------------------------------------

// Scales directions to unit length, counting the values that are not finite.
struct Normaliser
{
    size_t notFinite = 0;

    VORN_ALWAYS_INLINE renderer::GVector3 operator()(const Imath::V3f& v)
    {
        const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
        if (std::isnormal(s))
        {
            const float r = 1.0f / std::sqrt(s);
            return renderer::GVector3(v.x * r, v.y * r, v.z * r);
        }
        return outsideFloatRange(v);
    }

    // The squared length is zero, subnormal, infinite or not a number.
    renderer::GVector3 outsideFloatRange(const Imath::V3f& v)
    {
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
        {
            ++notFinite;
            return renderer::GVector3(1.0f, 0.0f, 0.0f);
        }
        Imath::V3f scaled = v;
        if (std::isinf(v.x) || std::isinf(v.y) || std::isinf(v.z))
        {
            ++notFinite;
            const auto unit = [](float c) { return std::isinf(c) ? std::copysign(1.0f, c) : 0.0f; };
            scaled = Imath::V3f(unit(v.x), unit(v.y), unit(v.z));
        }
        else
        {
            const float largest =
                std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
            if (largest == 0.0f)
            {
                // Zero: appleseed needs some direction, and x alone is the cheapest fix.
                return renderer::GVector3(1.0f, v.y, v.z);
            }
            // Divided rather than multiplied by a reciprocal, which overflows for subnormals.
            scaled = Imath::V3f(v.x / largest, v.y / largest, v.z / largest);
        }
        const float r =
            1.0f / std::sqrt((scaled.x * scaled.x + scaled.y * scaled.y) + scaled.z * scaled.z);
        return renderer::GVector3(scaled.x * r, scaled.y * r, scaled.z * r);
    }
};

void warn(const boost::format& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, WarningContext, message);
}

// One warning for all the directions made of one variable from values that were not finite.
void warnNotFinite(const OptionalVariable& variable, const Normaliser& normaliser, size_t made)
{
    if (normaliser.notFinite != 0)
    {
        warn(boost::format("Variable \"%1%\" has values that are not finite - %2% of %3% %4% "
                           "stored as unit directions.") %
             variable.name % normaliser.notFinite % made % variable.generated);
    }
}

// --- Optional variables ------------------------------------------------------------------------

bool isPerVertex(PrimitiveVariable::Interpolation interpolation)
{
    return interpolation == PrimitiveVariable::Vertex ||
           interpolation == PrimitiveVariable::Varying;
}

const char* typeNameOf(const Vorn::Data* data)
{
    return data ? data->typeName() : "null";
}

void warnInterpolation(const OptionalVariable& variable)
{
    warn(
        boost::format("Variable \"%1%\" has unsupported interpolation type - not generating %2%.") %
        variable.name % variable.generated);
}

std::string countProblem(size_t count, const char* what, size_t needed)
{
    return str(boost::format("has %1% %2% where %3% are needed") % count % what % needed);
}

// Why `valueCount` values, read through `indices` when there are some, cannot give a value to
// each of the first `needed` elements; empty when they can.
std::string coverageProblem(size_t valueCount, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return valueCount < needed ? countProblem(valueCount, "values", needed) : std::string();
    }
    const std::vector<int>& positions = indices->readable();
    if (positions.size() < needed)
    {
        return countProblem(positions.size(), "indices", needed);
    }
    // Tested without an early exit, which lets the compiler test many indices at once; the
    // position is looked for only when there is one.
    // Read as unsigned, a negative index is 2^31 or more: one comparison with a limit of at
    // most 2^31 catches both kinds.
    const std::uint32_t limit = valueCount > std::uint32_t(std::numeric_limits<int>::max())
                                    ? std::uint32_t(1) << 31
                                    : std::uint32_t(valueCount);
    unsigned outside = 0;
    const int* p = positions.data();
    for (size_t i = 0; i < needed; ++i)
    {
        outside |= unsigned(std::uint32_t(p[i]) >= limit);
    }
    for (size_t i = 0; outside && i < needed; ++i)
    {
        if (p[i] < 0 || size_t(p[i]) >= valueCount)
        {
            return str(boost::format("has index %1% at position %2% outside its %3% values") %
                       p[i] % i % valueCount);
        }
    }
    return std::string();
}

void warnUnusable(const OptionalVariable& variable, const std::string& problem)
{
    warn(boost::format("Variable \"%1%\" %2% - not generating %3%.") % variable.name % problem %
         variable.generated);
}

// Checks once, before the values are pushed, that the triangles will only read what exists, so
// the loops need no checks; returns false otherwise, after warning when `report`.
bool covers(const OptionalVariable& variable, size_t valueCount, const Vorn::IntVectorData* indices,
            size_t needed, bool report = true)
{
    const std::string problem = coverageProblem(valueCount, indices, needed);
    if (problem.empty())
    {
        return true;
    }
    if (report)
    {
        warnUnusable(variable, problem);
    }
    return false;
}

const PrimitiveVariable* findVariable(const VornScene::Primitive& primitive, const char* name)
{
    const auto it = primitive.variables.find(name);
    return it == primitive.variables.end() ? nullptr : &it->second;
}

// The number of values of the optional variables' data types; 0 for any other data.
size_t valueCount(const Vorn::Data* data)
{
    if (const V2fValues* uvs = Vorn::runTimeCast<V2fValues>(data))
    {
        return uvs->readable().size();
    }
    if (const V3fValues* directions = Vorn::runTimeCast<V3fValues>(data))
    {
        return directions->readable().size();
    }
    return 0;
}

// On a mesh whose faces are split, a face-varying variable must hold one value (or index) per
// corner exactly to follow the corners into the triangles. Returns false otherwise, after
// warning why when `report`.
bool followsCorners(const OptionalVariable& variable, const PrimitiveVariable& found,
                    const Triangulation& triangulation, bool report = true)
{
    if (found.interpolation != PrimitiveVariable::FaceVarying || !triangulation.changesCorners())
    {
        return true;
    }
    const size_t needed = triangulation.cornerCount();
    const size_t count =
        found.indices ? found.indices->readable().size() : valueCount(found.data.get());
    if (count == needed)
    {
        return true;
    }
    if (report)
    {
        warnUnusable(variable, countProblem(count, found.indices ? "indices" : "values", needed));
    }
    return false;
}

// Reserves room and pushes `values` as stored or, when `perTriangleCorner`, one per triangle
// corner in triangle order.
template <typename Value, typename Reserve, typename Push>
void pushValues(const std::vector<Value>& values, const Triangulation& triangulation,
                bool perTriangleCorner, Reserve reserve, Push push)
{
    if (!perTriangleCorner)
    {
        reserve(values.size());
        for (const Value& value : values)
        {
            push(value);
        }
        return;
    }
    reserve(3 * triangulation.triangleCount());
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c)
        {
            push(values[a]);
            push(values[b]);
            push(values[c]);
        });
}

// Where a triangle corner's normal or texture-coordinate index comes from.
enum class CornerSource
{
    None,
    // The corner's own number among the triangles' corners, 3t + k.
    TriangleCorner,
    // The variable's index array at the corner's position among the mesh's corners.
    IndexedCorner,
    // The corner's vertex id.
    Vertex,
    // The variable's index array at the corner's vertex id.
    IndexedVertex,
};

struct CornerIndices
{
    CornerSource source = CornerSource::None;
    const int* indices = nullptr;
};

// The index of a corner from `Source`, fixed at compile time so the triangle loop has no
// branches: the corner is number `triangleCorner` among the triangles' corners, at `corner`
// among the mesh's, on `vertex`.
template <CornerSource Source>
std::uint32_t cornerIndex(const int* indices, size_t triangleCorner, size_t corner, int vertex)
{
    if constexpr (Source == CornerSource::TriangleCorner)
    {
        return static_cast<std::uint32_t>(triangleCorner);
    }
    else if constexpr (Source == CornerSource::IndexedCorner)
    {
        return static_cast<std::uint32_t>(indices[corner]);
    }
    else if constexpr (Source == CornerSource::Vertex)
    {
        return static_cast<std::uint32_t>(vertex);
    }
    else if constexpr (Source == CornerSource::IndexedVertex)
    {
        return static_cast<std::uint32_t>(indices[size_t(vertex)]);
    }
    else
    {
        return renderer::Triangle::None;
    }
}

// Pushes every triangle's record once, complete, in order. The record is filled field by field:
// it is plain data, and the library's constructors are out of line, which costs a call per
// triangle.
template <CornerSource Normal, CornerSource TexCoord>
void pushTriangles(const Triangulation& triangulation, const int* ids, const CornerIndices& normals,
                   const CornerIndices& texCoords, std::uint32_t materialSlot,
                   renderer::MeshObject& mesh)
{
    renderer::Triangle record;
    record.m_pa = materialSlot;
    size_t triangleCorner = 0;
    const int* n = normals.indices;
    const int* uv = texCoords.indices;
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c) VORN_ALWAYS_INLINE
        {
            const int va = ids[a];
            const int vb = ids[b];
            const int vc = ids[c];
            record.m_v0 = static_cast<std::uint32_t>(va);
            record.m_v1 = static_cast<std::uint32_t>(vb);
            record.m_v2 = static_cast<std::uint32_t>(vc);
            record.m_n0 = cornerIndex<Normal>(n, triangleCorner, a, va);
            record.m_n1 = cornerIndex<Normal>(n, triangleCorner + 1, b, vb);
            record.m_n2 = cornerIndex<Normal>(n, triangleCorner + 2, c, vc);
            record.m_a0 = cornerIndex<TexCoord>(uv, triangleCorner, a, va);
            record.m_a1 = cornerIndex<TexCoord>(uv, triangleCorner + 1, b, vb);
            record.m_a2 = cornerIndex<TexCoord>(uv, triangleCorner + 2, c, vc);
            mesh.push_triangle(record);
            triangleCorner += 3;
        });
}

template <CornerSource Normal>
void pushTrianglesWithNormals(const Triangulation& triangulation, const int* ids,
                              const CornerIndices& normals, const CornerIndices& texCoords,
                              std::uint32_t materialSlot, renderer::MeshObject& mesh)
{
    switch (texCoords.source)
    {
    case CornerSource::None:
        return pushTriangles<Normal, CornerSource::None>(triangulation, ids, normals, texCoords,
                                                         materialSlot, mesh);
    case CornerSource::TriangleCorner:
        return pushTriangles<Normal, CornerSource::TriangleCorner>(triangulation, ids, normals,
                                                                   texCoords, materialSlot, mesh);
    case CornerSource::IndexedCorner:
        return pushTriangles<Normal, CornerSource::IndexedCorner>(triangulation, ids, normals,
                                                                  texCoords, materialSlot, mesh);
    case CornerSource::Vertex:
        return pushTriangles<Normal, CornerSource::Vertex>(triangulation, ids, normals, texCoords,
                                                           materialSlot, mesh);
    case CornerSource::IndexedVertex:
        return pushTriangles<Normal, CornerSource::IndexedVertex>(triangulation, ids, normals,
                                                                  texCoords, materialSlot, mesh);
    }
}

void pushAllTriangles(const Triangulation& triangulation, const int* ids,
                      const CornerIndices& normals, const CornerIndices& texCoords,
                      std::uint32_t materialSlot, renderer::MeshObject& mesh)
{
    // Normals are never indexed: by vertex, by triangle corner or absent.
    switch (normals.source)
    {
    case CornerSource::Vertex:
        return pushTrianglesWithNormals<CornerSource::Vertex>(triangulation, ids, normals,
                                                              texCoords, materialSlot, mesh);
    case CornerSource::TriangleCorner:
        return pushTrianglesWithNormals<CornerSource::TriangleCorner>(
            triangulation, ids, normals, texCoords, materialSlot, mesh);
    default:
        return pushTrianglesWithNormals<CornerSource::None>(triangulation, ids, normals, texCoords,
                                                            materialSlot, mesh);
    }
}

// The mesh being converted, as the optional variables read it.
struct Topology
{
    const Triangulation& triangulation;
    // One more than the largest vertex id: what a per-vertex variable must cover.
    size_t vertexCount;
};

CornerIndices convertTexCoords(const VornScene::MeshPrimitive& mesh, const Topology& topology,
                               renderer::MeshObject& meshObject)
{
    const PrimitiveVariable* uv = findVariable(mesh, TexCoords.name);
    // Only this exact type holds texture coordinates; anything else named "uv" is not ours.
    if (!uv || !uv->data || uv->data->typeId() != Vorn::V2fVectorDataTypeId)
    {
        return {};
    }
    const bool faceVarying = uv->interpolation == PrimitiveVariable::FaceVarying;
    if (!faceVarying && !isPerVertex(uv->interpolation))
    {
        warnInterpolation(TexCoords);
        return {};
    }
    const Triangulation& triangulation = topology.triangulation;
    if (!followsCorners(TexCoords, *uv, triangulation))
    {
        return {};
    }
    const std::vector<Imath::V2f>& values =
        static_cast<const V2fValues*>(uv->data.get())->readable();
    const Vorn::IntVectorData* indices = uv->indices.get();
    if (!covers(TexCoords, values.size(), indices,
                faceVarying ? triangulation.cornerCount() : topology.vertexCount))
    {
        return {};
    }

    // Face-varying values without indices are pushed corner by corner as the triangles use them.
    const bool perTriangleCorner = faceVarying && !indices && triangulation.changesCorners();
    pushValues(
        values, triangulation, perTriangleCorner,
        [&meshObject](size_t count) { meshObject.reserve_tex_coords(count); },
        [&meshObject](const Imath::V2f& value)
        { meshObject.push_tex_coords(renderer::GVector2(value.x, value.y)); });

    if (!indices)
    {
        return {faceVarying ? CornerSource::TriangleCorner : CornerSource::Vertex, nullptr};
    }
    return {faceVarying ? CornerSource::IndexedCorner : CornerSource::IndexedVertex,
            indices->readable().data()};
}

// "N" or "uTangent" as the base conversion reads it, and where its values go.
struct DirectionVariable
{
    OptionalVariable variable;
    bool acceptsFaceVarying;
    void (renderer::MeshObject::*reserve)(size_t);
    size_t (renderer::MeshObject::*push)(const renderer::GVector3&);
};

constexpr DirectionVariable NormalValues = {Normals, true,
                                            &renderer::MeshObject::reserve_vertex_normals,
                                            &renderer::MeshObject::push_vertex_normal};
constexpr DirectionVariable TangentValues = {Tangents, false,
                                             &renderer::MeshObject::reserve_vertex_tangents,
                                             &renderer::MeshObject::push_vertex_tangent};

// How the base stored "N" or "uTangent", which its keys follow.
enum class DirectionLayout
{
    // Left out: the keys' values are not read.
    None,
    // As the variable holds them, one pushed value per value.
    AsStored,
    // One value per triangle corner, gathered from a face-varying variable of the mesh's corners.
    PerTriangleCorner,
};

// How the base stores "N" or "uTangent", and how many values it pushes.
struct StoredDirections
{
    DirectionLayout layout = DirectionLayout::None;
    size_t count = 0;
};

// What the conversion stores of `kind` (an index array is not consulted): None when its values
// are unusable, after the warning that says why when `report`. Decides without pushing anything,
// so the keys of a deforming mesh can be checked against it before the mesh object exists.
StoredDirections storedDirections(const VornScene::MeshPrimitive& mesh,
                                  const DirectionVariable& kind, const Topology& topology,
                                  bool report)
{
    const PrimitiveVariable* found = findVariable(mesh, kind.variable.name);
    if (!found)
    {
        return {};
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(found->data.get());
    if (!data)
    {
        if (report)
        {
            warn(boost::format(
                     "Variable \"%1%\" has unsupported type \"%2%\" (expected V3fVectorData).") %
                 kind.variable.name % typeNameOf(found->data.get()));
        }
        return {};
    }
    const bool faceVarying = found->interpolation == PrimitiveVariable::FaceVarying;
    if (!(isPerVertex(found->interpolation) || (kind.acceptsFaceVarying && faceVarying)))
    {
        if (report)
        {
            warnInterpolation(kind.variable);
        }
        return {};
    }
    const Triangulation& triangulation = topology.triangulation;
    if (!followsCorners(kind.variable, *found, triangulation, report))
    {
        return {};
    }
    const size_t valueCount = data->readable().size();
    const bool perTriangleCorner = faceVarying && !found->indices && triangulation.changesCorners();
    const size_t triangleCorners = 3 * triangulation.triangleCount();
    // Face-varying normals are read at the triangles' corners 3t + k.
    if (!covers(kind.variable, perTriangleCorner ? triangleCorners : valueCount, nullptr,
                faceVarying ? triangleCorners : topology.vertexCount, report))
    {
        return {};
    }
    return perTriangleCorner ? StoredDirections{DirectionLayout::PerTriangleCorner, triangleCorners}
                             : StoredDirections{DirectionLayout::AsStored, valueCount};
}

// Pushes the normalised values of `Kind` as storedDirections() decides, after its warning when
// they are unusable. `Kind` is a template argument so that the loop calls its push directly.
template <const DirectionVariable& Kind>
DirectionLayout pushDirections(const VornScene::MeshPrimitive& mesh, const Topology& topology,
                               renderer::MeshObject& meshObject)
{
    const StoredDirections stored = storedDirections(mesh, Kind, topology, true);
    if (stored.layout == DirectionLayout::None)
    {
        return DirectionLayout::None;
    }
    const std::vector<Imath::V3f>& values =
        static_cast<const V3fValues*>(findVariable(mesh, Kind.variable.name)->data.get())
            ->readable();
    Normaliser normalise;
    pushValues(
        values, topology.triangulation, stored.layout == DirectionLayout::PerTriangleCorner,
        [&](size_t count) { (meshObject.*Kind.reserve)(count); },
        [&](const Imath::V3f& value) VORN_ALWAYS_INLINE
        { (meshObject.*Kind.push)(normalise(value)); });
    warnNotFinite(Kind.variable, normalise, stored.count);
    return stored.layout;
}

// A mesh's checked "P" and its triangulation: what its conversion and its keys share.
struct BaseLayout
{
    const std::vector<Imath::V3f>* points = nullptr;
    // One more than the largest vertex id.
    size_t vertexCount = 0;
    Triangulation triangulation;
};

const V3fValues* vertexPositions(const VornScene::Primitive& primitive)
{
    const V3fValues* p = primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    return p;
}

// Throws what makes `mesh` unconvertible; creates nothing.
BaseLayout baseLayout(const VornScene::MeshPrimitive& mesh)
{
    BaseLayout base;
    base.points = &vertexPositions(mesh)->readable();
    // The toolkit refuses negative ids when the mesh is made, so the largest id is the only one
    // that can fall outside "P"; checked here, the triangle loops need no checks.
    base.vertexCount = mesh.variableSize(PrimitiveVariable::Vertex);
    if (base.vertexCount > base.points->size())
    {
        throw Vorn::Exception(boost::format("MeshPrimitive vertex id %1% is out of range: \"P\" "
                                            "primitive variable has %2% values.") %
                              (base.vertexCount - 1) % base.points->size());
    }
    base.triangulation = Triangulation(mesh, *base.points);
    return base;
}

// The conversion of one mesh, of its layout checked by baseLayout().
renderer::MeshObject* convertMesh(const VornScene::MeshPrimitive& mesh, const BaseLayout& base)
{
    const std::vector<Imath::V3f>& points = *base.points;
    foundation::auto_release_ptr<renderer::MeshObject> meshObject =
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray());
    const size_t materialSlot = meshObject->push_material_slot("default");

    meshObject->reserve_vertices(points.size());
    for (const Imath::V3f& point : points)
    {
        meshObject->push_vertex(renderer::GVector3(point.x, point.y, point.z));
    }

    const Triangulation& triangulation = base.triangulation;
    const Topology topology = {triangulation, base.vertexCount};

    const CornerIndices texCoords = convertTexCoords(mesh, topology, *meshObject);
    CornerIndices normals;
    if (pushDirections<NormalValues>(mesh, topology, *meshObject) != DirectionLayout::None)
    {
        const PrimitiveVariable::Interpolation interpolation =
            findVariable(mesh, Normals.name)->interpolation;
        normals.source = interpolation == PrimitiveVariable::FaceVarying
                             ? CornerSource::TriangleCorner
                             : CornerSource::Vertex;
    }
    pushDirections<TangentValues>(mesh, topology, *meshObject);

    meshObject->reserve_triangles(triangulation.triangleCount());
    pushAllTriangles(triangulation, mesh.vertexIds()->readable().data(), normals, texCoords,
                     static_cast<std::uint32_t>(materialSlot), *meshObject);
    return meshObject.release();
}

// --- Deformation keys --------------------------------------------------------------------------

// The keyed form of "N" or "uTangent": what a key lacking it is refused with, and where a key's
// values go.
struct KeyedDirections
{
    OptionalVariable variable;
    const char* missing;
    void (renderer::MeshObject::*setPose)(size_t, size_t, const renderer::GVector3&);
};

constexpr KeyedDirections KeyedNormals = {Normals,
                                          "MeshPrimitive missing normals in motion sample.",
                                          &renderer::MeshObject::set_vertex_normal_pose};
constexpr KeyedDirections KeyedTangents = {Tangents,
                                           "MeshPrimitive missing tangents in motion sample.",
                                           &renderer::MeshObject::set_vertex_tangent_pose};

// What every key must match: the base's "P" count and what it stores of "N" and "uTangent".
struct KeyedLayout
{
    size_t pointCount;
    StoredDirections normals;
    StoredDirections tangents;
    const Triangulation& triangulation;
};

// One key's values of a variable: a sample's as they stand or, with `to`, blended towards another
// sample's at `s` with exactly the arithmetic of the toolkit's interpolation.
struct PoseValues
{
    const std::vector<Imath::V3f>& from;
    const std::vector<Imath::V3f>* to;
    float s;

    Imath::V3f operator[](size_t i) const { return to ? blend(i) : from[i]; }

    Imath::V3f blend(size_t i) const { return from[i] + ((*to)[i] - from[i]) * s; }

    // Calls f(i, value) for the first `count` values in order, with the test for a blend made
    // once, outside the loop.
    template <typename F>
    void forEach(size_t count, F&& f) const
    {
        if (to)
        {
            for (size_t i = 0; i < count; ++i)
            {
                f(i, blend(i));
            }
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                f(i, from[i]);
            }
        }
    }
};

bool equalIndices(const Vorn::IntVectorData* a, const Vorn::IntVectorData* b)
{
    return a == b || (a && b && a->isEqualTo(b));
}

// The values of `name` in `to` that the toolkit's interpolation blends into those of `from`:
// null when it keeps `from`'s (no such variable, another interpolation, other indices or another
// data type) or when there is no `to`.
const std::vector<Imath::V3f>* blendPartner(const PrimitiveVariable& from,
                                            const VornScene::Primitive* to, const char* name)
{
    const PrimitiveVariable* other = to ? findVariable(*to, name) : nullptr;
    if (!other || other->interpolation != from.interpolation || !from.data || !other->data ||
        from.data->typeId() != other->data->typeId() ||
        !equalIndices(from.indices.get(), other->indices.get()))
    {
        return nullptr;
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(other->data.get());
    return data ? &data->readable() : nullptr;
}

// One variable of a key: the sample's values, null when the base stores none (they are then not
// read at all), and the values of the sample they are blended towards, if any.
struct KeyVariable
{
    const std::vector<Imath::V3f>* values;
    const std::vector<Imath::V3f>* blendTo;

    PoseValues poses(float s) const { return {*values, blendTo, s}; }
};

// The values one key is made of, checked against the base: a sample's or, with partners, the
// toolkit's blend of two samples at `s`, read without making that blend.
struct KeyValues
{
    KeyVariable points;
    KeyVariable normals;
    KeyVariable tangents;
    float s;
};

// The sample's values of `kind` that give the key's poses, with what `blendTo` blends into them;
// none when the base stores none. Where the base gathered face-varying values into the
// triangles' corners, face-varying values of the mesh's corners go through the same triangles.
// Throws when the sample's values cannot give the base's.
KeyVariable keyDirections(const VornScene::Primitive& sample, const VornScene::Primitive* blendTo,
                          const KeyedDirections& kind, const StoredDirections& stored,
                          const Triangulation& triangulation)
{
    if (stored.count == 0)
    {
        return {nullptr, nullptr};
    }
    const PrimitiveVariable* found = findVariable(sample, kind.variable.name);
    if (!found)
    {
        throw Vorn::Exception(kind.missing);
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(found->data.get());
    if (!data)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "unsupported type \"%2%\" (expected V3fVectorData).") %
                              kind.variable.name % typeNameOf(found->data.get()));
    }
    const std::vector<Imath::V3f>& values = data->readable();
    const bool throughTriangles = stored.layout == DirectionLayout::PerTriangleCorner &&
                                  found->interpolation == PrimitiveVariable::FaceVarying &&
                                  !found->indices && values.size() == triangulation.cornerCount();
    if (values.size() != stored.count && !throughTriangles)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "different interpolation than first deformation "
                                            "sample.") %
                              kind.variable.name);
    }
    return {&values, blendPartner(*found, blendTo, kind.variable.name)};
}

// The key of `sample` or, with `blendTo`, of the toolkit's blend of the two at `s`. Precondition:
// both are mesh primitives (checked by the caller for every sample) and, with `blendTo`, their
// blend exists (see blendsExactly). Throws what the key cannot be made of; creates nothing.
KeyValues keyValues(const Vorn::Object* sample, const Vorn::Object* blendTo, float s,
                    const KeyedLayout& base)
{
    const VornScene::Primitive& primitive = *static_cast<const VornScene::Primitive*>(sample);
    const VornScene::Primitive* other = static_cast<const VornScene::Primitive*>(blendTo);
    const std::vector<Imath::V3f>& points = vertexPositions(primitive)->readable();
    // Every pose is addressed by a vertex of the base: another count cannot line up.
    if (points.size() != base.pointCount)
    {
        throw Vorn::Exception("MeshPrimitive \"P\" primitive variable has different number of "
                              "values than first deformation sample.");
    }
    return {{&points, blendPartner(*findVariable(primitive, "P"), other, "P")},
            keyDirections(primitive, other, KeyedNormals, base.normals, base.triangulation),
            keyDirections(primitive, other, KeyedTangents, base.tangents, base.triangulation),
            s};
}

// `Kind` is a template argument so that the loops call its setter directly.
template <const KeyedDirections& Kind>
void setDirectionPoses(renderer::MeshObject* mesh, size_t keyIndex, const KeyVariable& variable,
                       float s, size_t count, const Triangulation& triangulation)
{
    if (!variable.values)
    {
        return;
    }
    const PoseValues values = variable.poses(s);
    Normaliser normalise;
    if (variable.values->size() == count)
    {
        values.forEach(count, [&](size_t i, const Imath::V3f& value) VORN_ALWAYS_INLINE
                       { (mesh->*Kind.setPose)(i, keyIndex, normalise(value)); });
    }
    else
    {
        size_t i = 0;
        triangulation.forEachTriangle(
            [&](size_t a, size_t b, size_t c)
            {
                (mesh->*Kind.setPose)(i, keyIndex, normalise(values[a]));
                (mesh->*Kind.setPose)(i + 1, keyIndex, normalise(values[b]));
                (mesh->*Kind.setPose)(i + 2, keyIndex, normalise(values[c]));
                i += 3;
            });
    }
    warnNotFinite(Kind.variable, normalise, count);
}

void setMeshKey(renderer::MeshObject* mesh, size_t keyIndex, const KeyValues& key,
                const KeyedLayout& base)
{
    key.points.poses(key.s).forEach(
        key.points.values->size(), [&](size_t i, const Imath::V3f& point) VORN_ALWAYS_INLINE
        { mesh->set_vertex_pose(i, keyIndex, renderer::GVector3(point.x, point.y, point.z)); });
    setDirectionPoses<KeyedNormals>(mesh, keyIndex, key.normals, key.s, base.normals.count,
                                    base.triangulation);
    setDirectionPoses<KeyedTangents>(mesh, keyIndex, key.tangents, key.s, base.tangents.count,
                                     base.triangulation);
}

template <typename Typed>
bool sizeOf(const Vorn::Data* data, size_t& size)
{
    size = static_cast<const Typed*>(data)->readable().size();
    return true;
}

// The number of values of the vector data the toolkit's interpolation compares; false for any
// other data, whose sizes it does not compare.
bool blendedSize(const Vorn::Data* data, size_t& size)
{
    switch (data ? data->typeId() : Vorn::InvalidTypeId)
    {
    case Vorn::FloatVectorDataTypeId:
        return sizeOf<Vorn::FloatVectorData>(data, size);
    case Vorn::DoubleVectorDataTypeId:
        return sizeOf<Vorn::DoubleVectorData>(data, size);
    case Vorn::IntVectorDataTypeId:
        return sizeOf<Vorn::IntVectorData>(data, size);
    case Vorn::StringVectorDataTypeId:
        return sizeOf<Vorn::StringVectorData>(data, size);
    case Vorn::Color3fVectorDataTypeId:
        return sizeOf<Vorn::Color3fVectorData>(data, size);
    case Vorn::V2fVectorDataTypeId:
        return sizeOf<Vorn::TypedData<std::vector<Imath::V2f>>>(data, size);
    case Vorn::V3fVectorDataTypeId:
        return sizeOf<V3fValues>(data, size);
    default:
        return false;
    }
}

// True when the toolkit's interpolation of `from` towards `to` gives a mesh: the same faces, and
// no variable it would blend whose size differs.
bool blendsExactly(const VornScene::MeshPrimitive& from, const VornScene::MeshPrimitive& to)
{
    if (!from.verticesPerFace()->isEqualTo(to.verticesPerFace()) ||
        !from.vertexIds()->isEqualTo(to.vertexIds()))
    {
        return false;
    }
    for (const auto& [name, variable] : from.variables)
    {
        const auto it = to.variables.find(name);
        if (it == to.variables.end() || it->second.interpolation != variable.interpolation)
        {
            continue;
        }
        size_t size = 0;
        size_t otherSize = 0;
        if (blendedSize(variable.data.get(), size) &&
            blendedSize(it->second.data.get(), otherSize) && size != otherSize)
        {
            return false;
        }
    }
    return true;
}

const Vorn::Object* objectOf(const Vorn::Object* sample)
{
    return sample;
}

const Vorn::Object* objectOf(const boost::intrusive_ptr<Vorn::Object>& sample)
{
    return sample.get();
}

// Checks every key against what the base `first` will store, then makes the mesh object and
// writes the keys, so that a key that cannot be made leaves nothing created. `keyOf(i, layout)`
// gives the values of the key made of what stands for sample i (i >= 1).
template <typename KeyOf>
renderer::MeshObject* convertKeyed(const VornScene::MeshPrimitive& first, size_t count,
                                   KeyOf&& keyOf)
{
    const BaseLayout base = baseLayout(first);
    const Topology topology = {base.triangulation, base.vertexCount};
    const KeyedLayout keyed = {
        base.points->size(), storedDirections(first, NormalValues, topology, false),
        storedDirections(first, TangentValues, topology, false), base.triangulation};
    std::vector<KeyValues> keys;
    keys.reserve(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        keys.push_back(keyOf(i, keyed));
    }

    foundation::auto_release_ptr<renderer::MeshObject> mesh(convertMesh(first, base));
    mesh->set_motion_segment_count(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        setMeshKey(mesh.get(), i - 1, keys[i - 1], keyed);
    }
    return mesh.release();
}

template <typename Samples>
renderer::MeshObject* convertSamples(const Samples& samples)
{
    const size_t count = samples.size();
    if (!VornAppleseed::MotionAlgo::Detail::isPowerOfTwoOrZero(count))
    {
        throw Vorn::Exception("Number of motion samples must be a power of 2.");
    }
    if (count == 0)
    {
        throw Vorn::Exception("Number of motion samples must be at least 1.");
    }
    for (const auto& sample : samples)
    {
        if (!Vorn::runTimeCast<VornScene::MeshPrimitive>(objectOf(sample)))
        {
            throw Vorn::Exception(UnsupportedPrimitive);
        }
    }
    return convertKeyed(*static_cast<const VornScene::MeshPrimitive*>(objectOf(samples[0])), count,
                        [&](size_t i, const KeyedLayout& keyed)
                        { return keyValues(objectOf(samples[i]), nullptr, 0.0f, keyed); });
}

} // namespace

renderer::MeshObject* VornAppleseed::MeshAlgo::convert(const Vorn::Object* object)
{
    const VornScene::MeshPrimitive* mesh = Vorn::runTimeCast<VornScene::MeshPrimitive>(object);
    if (!mesh)
    {
        throw Vorn::Exception(UnsupportedPrimitive);
    }
    return convertMesh(*mesh, baseLayout(*mesh));
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<const Vorn::Object*>& samples)
{
    return convertSamples(samples);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples)
{
    return convertSamples(samples);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::Detail::convertPoses(const std::vector<KeyPose>& poses)
{
    const size_t count = poses.size();
    if (count == 0 || !VornAppleseed::MotionAlgo::Detail::isPowerOfTwoOrZero(count) || poses[0].to)
    {
        return nullptr;
    }
    // Only the toolkit's own mesh class: a derived one may copy or blend in its own way.
    const auto isMesh = [](const Vorn::Object* object)
    { return object && object->typeId() == Vorn::MeshPrimitiveTypeId; };
    for (const KeyPose& pose : poses)
    {
        if (!isMesh(pose.from) || (pose.to && !isMesh(pose.to)))
        {
            return nullptr;
        }
        if (pose.to && !blendsExactly(*static_cast<const VornScene::MeshPrimitive*>(pose.from),
                                      *static_cast<const VornScene::MeshPrimitive*>(pose.to)))
        {
            return nullptr;
        }
    }

    return convertKeyed(*static_cast<const VornScene::MeshPrimitive*>(poses[0].from), count,
                        [&](size_t i, const KeyedLayout& keyed)
                        { return keyValues(poses[i].from, poses[i].to, poses[i].x, keyed); });
}
