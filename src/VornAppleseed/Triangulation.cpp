#include "Triangulation.h"

#include "VornScene/MeshPrimitive.h"

#include <cstring>

#if VORN_QUAD_TEST_AVX
#include <immintrin.h>
#endif

namespace
{

// Whether this processor has the vector lanes of Triangulation::cleanQuadFans().
bool vectorQuadsAvailable()
{
#if VORN_QUAD_TEST_AVX
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

#if VORN_QUAD_TEST_AVX

// A point as (x, y, z, w): w is the next point's x when `Wide`, else 0, reading no further than
// the point's z.
template <bool Wide>
__attribute__((target("avx"))) __m128 load(const Imath::V3f* points, int id)
{
    const float* p = &points[size_t(id)].x;
    if constexpr (Wide)
    {
        return _mm_loadu_ps(p);
    }
    // x and y as one 8-byte value: points are aligned to 4 bytes only.
    double xy;
    std::memcpy(&xy, p, sizeof xy);
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(p + 2));
}

// (x * n.x + y * n.y) + z * n.z, lane by lane.
__attribute__((target("avx"))) __m256 dot(const __m256 (&n)[3], __m256 x, __m256 y, __m256 z)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, n[0]), _mm256_mul_ps(y, n[1])),
                         _mm256_mul_ps(z, n[2]));
}

// Transposes the 4 x 4 matrix of rows r in each half.
__attribute__((target("avx"))) void transpose(__m256 (&r)[4])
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

// The eight quads' test with a point read 16 bytes wide when `Wide`. The corner differences of
// quads q (low half) and q + 4 (high half) as (x, y, z, w) vectors are transposed into the
// coordinates of the eight quads; the w lanes are not used.
template <bool Wide>
__attribute__((target("avx"))) unsigned cleanQuadFansOf(const Imath::V3f* points, const int* ids,
                                                        float quadMargin)
{
    __m256 e1[4];
    __m256 d[4];
    __m256 e3[4];
    for (int q = 0; q < 4; ++q, ids += 4)
    {
        __m256 p[4];
        for (int k = 0; k < 4; ++k)
        {
            p[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(load<Wide>(points, ids[k])),
                                        load<Wide>(points, ids[16 + k]), 1);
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
    const __m256 margin = _mm256_mul_ps(_mm256_set1_ps(quadMargin), dot(n, n[0], n[1], n[2]));
    const __m256 an = dot(n, ax, ay, az);
    const __m256 bn = dot(n, bx, by, bz);
    return unsigned(_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(an, margin, _CMP_GT_OQ),
                                                     _mm256_cmp_ps(bn, margin, _CMP_GT_OQ))));
}

#endif

} // namespace

VornAppleseed::MeshAlgo::Detail::Triangulation::Triangulation(const VornScene::MeshPrimitive& mesh,
                                                              const std::vector<Imath::V3f>& points)
    : Triangulation(mesh.verticesPerFace()->readable(), mesh.vertexIds()->readable(), points)
{
}

VornAppleseed::MeshAlgo::Detail::Triangulation::Triangulation(const std::vector<int>& sizes,
                                                              const std::vector<int>& ids,
                                                              const std::vector<Imath::V3f>& points)
    : m_sizes(&sizes), m_ids(ids.data()), m_points(points.data()), m_pointCount(points.size()),
      m_cornerCount(ids.size()), m_triangleCount(m_cornerCount - 2 * sizes.size()),
      m_vectorQuads(vectorQuadsAvailable())
{
}

#if VORN_QUAD_TEST_AVX
// A point is read 16 bytes wide unless it is the last one.
__attribute__((target("avx"))) unsigned
VornAppleseed::MeshAlgo::Detail::Triangulation::cleanQuadFans(const Imath::V3f* points,
                                                              size_t pointCount, const int* ids)
{
    const __m128i last = _mm_set1_epi32(int(pointCount - 1));
    __m128i readsLast = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k)
    {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + 4 * k));
        readsLast = _mm_or_si128(readsLast, _mm_cmpeq_epi32(four, last));
    }
    return _mm_testz_si128(readsLast, readsLast) ? cleanQuadFansOf<true>(points, ids, QuadMargin)
                                                 : cleanQuadFansOf<false>(points, ids, QuadMargin);
}
#endif

VornAppleseed::MeshAlgo::Detail::PolygonWork&
VornAppleseed::MeshAlgo::Detail::Triangulation::firstWork() const
{
    return m_work.emplace();
}
