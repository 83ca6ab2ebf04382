/*
 * Keeps a set of curves as vertex counts, a basis and named variables, after checking at
 * construction that each count suits the basis. The constructor also adds up the vertex and
 * segment totals, which the size queries then use without walking the counts again. Comparison and
 * interpolation test the topology here and leave the variables to Primitive.
 */
#include "VornScene/CurvesPrimitive.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <string>
#include <vector>

namespace VornScene
{

CurvesPrimitive::CurvesPrimitive(Vorn::ConstIntVectorDataPtr verticesPerCurve,
                                 const Vorn::CubicBasisf& basis, bool periodic,
                                 Vorn::V3fVectorDataPtr p)
    : m_basis(basis), m_periodic(periodic), m_linear(basis == Vorn::CubicBasisf::linear()),
      m_numVertices(0), m_numSegments(0)
{
    if (!verticesPerCurve)
    {
        throw Vorn::Exception("CurvesPrimitive: verticesPerCurve must not be null");
    }
    // A step of zero would divide by zero in the remainder taken below. It is refused for a linear
    // basis too, although the arithmetic then uses 1.
    if (basis.step == 0)
    {
        throw Vorn::Exception("CurvesPrimitive: the basis step must be at least 1");
    }

    const std::string kind =
        std::string(periodic ? "a periodic " : "a ") + (m_linear ? "linear curve" : "cubic curve");
    const int minimum = m_linear ? (periodic ? 3 : 2) : (periodic ? 3 : 4);
    const size_t step = m_linear ? 1 : size_t(basis.step);
    // The counts a cubic curve may have: 4 plus a multiple of the step (a multiple of the step when
    // periodic), said as "3k + 1" for the Bezier basis.
    const size_t remainder = periodic ? 0 : 4 % step;
    const std::string form = remainder == 0
                                 ? "a multiple of " + std::to_string(step)
                                 : std::to_string(step) + "k + " + std::to_string(remainder);
    const std::vector<int>& counts = verticesPerCurve->readable();
    for (size_t curve = 0; curve < counts.size(); ++curve)
    {
        const int count = counts[curve];
        // Zero and negative counts stop here as well, so the casts to size_t below get positive
        // values.
        if (count < minimum)
        {
            throw Vorn::Exception(
                boost::format(
                    "CurvesPrimitive: curve %1% has %2% vertices; %3% needs at least %4%") %
                curve % count % kind % minimum);
        }
        // For an open linear curve of 2 or 3 vertices the subtraction wraps round, but anything
        // modulo its step of 1 is 0. With a step of 3, an open cubic curve of 7 vertices passes (3
        // % 3 = 0) and one of 8 is refused (4 % 3 = 1).
        if ((periodic ? size_t(count) : size_t(count) - 4) % step != 0)
        {
            throw Vorn::Exception(
                boost::format("CurvesPrimitive: curve %1% has %2% vertices; %3% of step %4% needs "
                              "%5%") %
                curve % count % kind % step % form);
        }
        m_numVertices += size_t(count);
        m_numSegments += segmentsOf(m_linear, periodic, step, size_t(count));
    }

    // Copied so that a later write to the caller's counts cannot put them at odds with the totals
    // above.
    m_verticesPerCurve = verticesPerCurve->copy();
    if (p)
    {
        variables["P"] = PrimitiveVariable(PrimitiveVariable::Vertex, std::move(p));
    }
}

CurvesPrimitive::~CurvesPrimitive() = default;

const Vorn::IntVectorData* CurvesPrimitive::verticesPerCurve() const
{
    return m_verticesPerCurve.get();
}

const Vorn::CubicBasisf& CurvesPrimitive::basis() const
{
    return m_basis;
}

bool CurvesPrimitive::periodic() const
{
    return m_periodic;
}

size_t CurvesPrimitive::numCurves() const
{
    return m_verticesPerCurve->readable().size();
}

size_t CurvesPrimitive::numSegments(size_t curve) const
{
    const std::vector<int>& counts = m_verticesPerCurve->readable();
    if (curve >= counts.size())
    {
        throw Vorn::Exception(
            boost::format("CurvesPrimitive::numSegments: curve %1% is out of range (%2% curves)") %
            curve % counts.size());
    }
    return segmentsOf(m_linear, m_periodic, size_t(m_basis.step), size_t(counts[curve]));
}

size_t CurvesPrimitive::numSegments() const
{
    return m_numSegments;
}

size_t CurvesPrimitive::variableSize(PrimitiveVariable::Interpolation interpolation) const
{
    switch (interpolation)
    {
    case PrimitiveVariable::Constant:
        return 1;
    case PrimitiveVariable::Uniform:
        return numCurves();
    case PrimitiveVariable::Vertex:
        return m_numVertices;
    case PrimitiveVariable::Varying:
    // Two open curves of 1 and 2 segments need 3 + 2 = 5 values.
    case PrimitiveVariable::FaceVarying:
        // Each curve has one segment end more than it has segments, unless it is periodic.
        return m_numSegments + (m_periodic ? 0 : numCurves());
    case PrimitiveVariable::Invalid:
        break;
    }
    return 0;
}

bool CurvesPrimitive::isEqualTo(const Vorn::Object* other) const
{
    // Goes first because the cast below relies on it to refuse objects of another class. The
    // totals are not compared, as they follow from the fields that are.
    if (!Primitive::isEqualTo(other))
    {
        return false;
    }
    const CurvesPrimitive* curves = static_cast<const CurvesPrimitive*>(other);
    return m_periodic == curves->m_periodic && m_basis == curves->m_basis &&
           m_verticesPerCurve->isEqualTo(curves->m_verticesPerCurve.get());
}

Vorn::ObjectPtr CurvesPrimitive::linearInterpolate(const Vorn::Object* other, double x) const
{
    const CurvesPrimitive* curves = Vorn::runTimeCast<CurvesPrimitive>(other);
    // The result takes its topology from this object, so the other must share it. Null also comes
    // back from blendedCopy() when the vector data of a matching variable differ in length.
    if (!curves || m_periodic != curves->m_periodic || m_basis != curves->m_basis ||
        !m_verticesPerCurve->isEqualTo(curves->m_verticesPerCurve.get()))
    {
        return nullptr;
    }
    return blendedCopy(curves, x);
}

Vorn::ObjectPtr CurvesPrimitive::doCopy() const
{
    return new CurvesPrimitive(*this);
}

} // namespace VornScene
