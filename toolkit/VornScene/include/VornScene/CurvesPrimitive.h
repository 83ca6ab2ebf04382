#ifndef VORNSCENE_CURVESPRIMITIVE_H
#define VORNSCENE_CURVESPRIMITIVE_H

#include "VornScene/Primitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"

#include <cstddef>

namespace VornScene
{

class CurvesPrimitive;
VORN_DECLARE_PTR(CurvesPrimitive)

// A set of curves (hair, fibres, grass): each curve given by its vertex count, the vertices of all
// curves one after the other, and one cubic basis and periodicity shared by every curve. The
// topology is checked once, by the constructor, and cannot change afterwards, so every reader may
// rely on it: each curve has whole segments only. Variables are not checked against it.
//
// Segments of a curve of n vertices: with the linear basis, n - 1 (n when periodic, the last one
// closing the curve), segment k joining vertices k and k + 1; with a cubic basis of step s,
// (n - 4) / s + 1 (n / s when periodic), segment k using vertices k * s to k * s + 3, taken
// modulo n when periodic. The linear basis is the one equal to Vorn::CubicBasisf::linear(); any
// other basis is cubic.
class CurvesPrimitive : public Primitive
{
public:
    VORN_DECLARE_OBJECT(CurvesPrimitive, Primitive, Vorn::CurvesPrimitiveTypeId);

    // Curves of `verticesPerCurve` vertices each; the array is copied (cheaply: the storage is
    // copy-on-write), so later writes by the caller do not reach the curves. When `p` is given it
    // is stored as the Vertex variable "P", shared with the caller. Throws Vorn::Exception when the
    // array is null, the basis step is 0, a count is negative, or a curve gives no whole segments:
    // fewer than 2 vertices with the linear basis (3 when periodic), fewer than 4 with a cubic
    // basis (3 when periodic), or, for a step s above 1, a count n for which n - 4 (n when
    // periodic) is not a multiple of s: 3k + 1 vertices (3k when periodic) for the Bezier basis.
    CurvesPrimitive(Vorn::ConstIntVectorDataPtr verticesPerCurve,
                    const Vorn::CubicBasisf& basis = Vorn::CubicBasisf::linear(),
                    bool periodic = false, Vorn::V3fVectorDataPtr p = nullptr);
    CurvesPrimitive(const CurvesPrimitive& other) = default;

    const Vorn::IntVectorData* verticesPerCurve() const;
    const Vorn::CubicBasisf& basis() const;
    bool periodic() const;

    size_t numCurves() const;
    // The segment count of curve `curve`, by the rules above. Throws Vorn::Exception when `curve`
    // is not below numCurves().
    size_t numSegments(size_t curve) const;
    // The segment count of all curves together.
    size_t numSegments() const;

    // The rules above for a curve of `numVertices` vertices, a count the constructor accepts:
    // `linear` for the linear basis, else a cubic basis of step `step`. The one home of the rule,
    // inline so that a loop over many short curves can work it out per curve.
    static constexpr size_t segmentsOf(bool linear, bool periodic, size_t step, size_t numVertices)
    {
        if (linear)
        {
            return periodic ? numVertices : numVertices - 1;
        }
        return periodic ? numVertices / step : (numVertices - 4) / step + 1;
    }

    // Constant 1, Uniform the curve count, Vertex the total vertex count, Varying and FaceVarying
    // the number of segment ends (each curve's segment count, plus 1 unless periodic), Invalid 0.
    size_t variableSize(PrimitiveVariable::Interpolation interpolation) const override;

    // Same vertex counts, basis (exactly), periodicity and variables.
    bool isEqualTo(const Vorn::Object* other) const override;

    // The blend at `x` of these curves (x = 0) and `other` (x = 1): a copy of these curves whose
    // variables are blended as MeshPrimitive::linearInterpolate blends a mesh's. Null when `other`
    // is not a CurvesPrimitive, when the vertex counts, the basis or the periodicity differ, or
    // when a pair of variables of the same name and interpolation holds vector data of different
    // lengths.
    Vorn::ObjectPtr linearInterpolate(const Vorn::Object* other, double x) const override;

protected:
    ~CurvesPrimitive() override;
    Vorn::ObjectPtr doCopy() const override;

private:
    Vorn::ConstIntVectorDataPtr m_verticesPerCurve;
    Vorn::CubicBasisf m_basis;
    bool m_periodic;
    // Whether m_basis is the linear basis, decided once.
    bool m_linear;
    size_t m_numVertices;
    size_t m_numSegments;
};

} // namespace VornScene

#endif // VORNSCENE_CURVESPRIMITIVE_H
