/*
 * Stores a curve object as two arrays of segments, linear and cubic, and provides the factory that
 * makes such objects. Cubic segments are converted to Bezier form as they are pushed, according to
 * the basis in force at that moment, so the basis has to be set first. Readers, the bounding box
 * included, then see the converted control points and not those that were passed in. The basis
 * also decides which array the curve count comes from.
 */
#include "renderer/modeling/object/curveobject.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "renderer/utility/paramarray.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace renderer
{

namespace
{

const char* const CurveObjectModel = "curve_object";

typedef Curve3Type::MatrixType BasisMatrix;

// BezierInverse x `basis`, in the precision of the geometry.
BasisMatrix to_bezier(const float (&basis)[16])
{
    // Stops the build if GScalar changes size, since the arrays are handed to from_array() as they
    // are.
    static_assert(sizeof(GScalar) == sizeof(float), "the basis arrays are single precision");
    // The right-hand factor acts first: it turns control points into polynomial coefficients, and
    // the inverse Bezier basis turns these into Bezier points. For a uniform B-spline, points at
    // 0, 6, 12, 18 become 6, 8, 10, 12. Swapping the factors would give another curve.
    return BasisMatrix::from_array(foundation::BezierInverseBasisArray) *
           BasisMatrix::from_array(basis);
}

// The matrices that turn B-spline and Catmull-Rom windows into Bezier form, computed once.
struct BezierConversions
{
    BasisMatrix m_bspline;
    BasisMatrix m_catmullrom;
};

const BezierConversions& bezier_conversions()
{
    // Built on first use. The returned reference stays valid until the program ends.
    static const BezierConversions conversions{to_bezier(foundation::BSplineBasisArray),
                                               to_bezier(foundation::CatmullRomBasisArray)};
    return conversions;
}

// `curve` in Bezier form by `matrix`.
Curve3Type convert(const Curve3Type& curve, const BasisMatrix& matrix)
{
    // Works on a copy, so the caller's segment keeps its own control points.
    Curve3Type converted(curve);
    converted.transform_basis(matrix);
    return converted;
}

} // namespace

struct CurveObject::Impl
{
    foundation::CurveBasis m_basis = foundation::CurveBasis();
    size_t m_curve_count = 0;
    std::vector<Curve1Type> m_curves1;
    std::vector<Curve3Type> m_curves3;
};

CurveObject::CurveObject(const char* name, const ParamArray& params)
    : Object(name, params), impl(new Impl())
{
}

CurveObject::~CurveObject()
{
    delete impl;
}

// Deletes the object itself, so it must have been made with new, as the factory does, and not be
// used afterwards.
void CurveObject::release()
{
    delete this;
}

const char* CurveObject::get_model() const
{
    return CurveObjectModel;
}

GAABB3 CurveObject::compute_local_bbox() const
{
    // Starts from an invalid box, which is also the result when there are no segments.
    GAABB3 bbox = GAABB3::invalid();
    for (const Curve1Type& curve : impl->m_curves1)
        bbox.insert(curve.compute_bbox());
    for (const Curve3Type& curve : impl->m_curves3)
        bbox.insert(curve.compute_bbox());
    return bbox;
}

// Records the basis and nothing more: cubic segments already stored are not converted again.
void CurveObject::push_basis(const foundation::CurveBasis basis)
{
    impl->m_basis = basis;
}

foundation::CurveBasis CurveObject::get_basis() const
{
    return impl->m_basis;
}

void CurveObject::push_curve_count(const size_t count)
{
    impl->m_curve_count = count;
}

// Counts the array chosen by the current basis. With 3 linear and 5 cubic segments the result is 3
// under the linear basis and 5 under any other.
size_t CurveObject::get_curve_count() const
{
    return impl->m_basis == foundation::CurveBasis::Linear ? impl->m_curves1.size()
                                                           : impl->m_curves3.size();
}

void CurveObject::reserve_curves1(const size_t count)
{
    impl->m_curves1.reserve(count);
}

void CurveObject::reserve_curves3(const size_t count)
{
    impl->m_curves3.reserve(count);
}

// Stores the segment unchanged whatever the basis, and returns its index among the linear
// segments.
size_t CurveObject::push_curve1(const Curve1Type& curve)
{
    impl->m_curves1.push_back(curve);
    return impl->m_curves1.size() - 1;
}

size_t CurveObject::push_curve3(const Curve3Type& curve)
{
    switch (impl->m_basis)
    {
    case foundation::CurveBasis::BSpline:
        impl->m_curves3.push_back(convert(curve, bezier_conversions().m_bspline));
        break;
    case foundation::CurveBasis::CatmullRom:
        impl->m_curves3.push_back(convert(curve, bezier_conversions().m_catmullrom));
        break;
    // Bezier segments need no conversion. Any other basis without a case of its own lands here
    // too, and its control points are stored as given.
    default:
        impl->m_curves3.push_back(curve);
        break;
    }
    return impl->m_curves3.size() - 1;
}

size_t CurveObject::get_curve1_count() const
{
    return impl->m_curves1.size();
}

size_t CurveObject::get_curve3_count() const
{
    return impl->m_curves3.size();
}

const Curve1Type& CurveObject::get_curve1(const size_t index) const
{
    // Checked only where assertions are enabled; elsewhere an index out of range is undefined
    // behavior. The reference returned may dangle after a later push, which can move the array.
    assert(index < impl->m_curves1.size());
    return impl->m_curves1[index];
}

const Curve3Type& CurveObject::get_curve3(const size_t index) const
{
    assert(index < impl->m_curves3.size());
    return impl->m_curves3[index];
}

size_t CurveObject::get_material_slot_count() const
{
    return 0;
}

// Ignores the index, as there are no slots to name.
const char* CurveObject::get_material_slot(const size_t) const
{
    return nullptr;
}

void CurveObjectFactory::release()
{
    delete this;
}

const char* CurveObjectFactory::get_model() const
{
    return CurveObjectModel;
}

foundation::auto_release_ptr<Object> CurveObjectFactory::create(const char* name,
                                                                const ParamArray& params) const
{
    // The new object goes straight into the owning pointer, so the caller has nothing to delete.
    return foundation::auto_release_ptr<Object>(new CurveObject(name, params));
}

} // namespace renderer
