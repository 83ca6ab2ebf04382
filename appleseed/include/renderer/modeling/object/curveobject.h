#pragma once

#include "foundation/curve/curvebasis.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersectionsettings.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"

#include <cstddef>

// Declared, as in appleseed, for the factory's loading and metadata functions.
namespace foundation
{
class Dictionary;
class DictionaryArray;
class SearchPaths;
class StringArray;
class StringDictionary;
} // namespace foundation

namespace renderer
{

class ParamArray;

// Principles: hair and fibres as segments: linear segments (Curve1Type, two control points) and
// cubic segments in Bezier form (Curve3Type, four control points), each kept in push order;
// push_*() returns the new segment's index. Segment getters do not check their index
// (precondition: below the count). The object has one basis, which push_basis() sets and which
// decides how push_curve3() stores a window; push it first (appleseed leaves it unset; ours starts
// as CurveBasis(0), whose name is "unknown"). Curve objects have no motion: no keys, poses or
// times.
class APPLESEED_DLLSYMBOL CurveObject : public Object
{
public:
    void release() override;

    // "curve_object".
    const char* get_model() const override;

    // The union of the stored segments' boxes (Curve1Type::compute_bbox and
    // Curve3Type::compute_bbox: the boxes of their control points, without their widths, as in
    // appleseed); the invalid box without segments.
    GAABB3 compute_local_bbox() const override;

    void push_basis(const foundation::CurveBasis basis);
    foundation::CurveBasis get_basis() const;

    // The count pushed is kept but never read.
    void push_curve_count(const size_t count);

    // The number of stored segments of the basis: get_curve1_count() for Linear,
    // get_curve3_count() for any other basis.
    size_t get_curve_count() const;

    void reserve_curves1(const size_t count);
    void reserve_curves3(const size_t count);

    // Stores the segment as it is.
    size_t push_curve1(const Curve1Type& curve);

    // Stores a window of four control points of the object's basis in Bezier form: as it is for
    // Bezier (and for Linear or an unset basis), converted with transform_basis() by
    // BezierInverse x BSpline for BSpline and by BezierInverse x CatmullRom for CatmullRom. As in
    // appleseed, the converted window is stored as the product gives it: a Catmull-Rom width
    // curve that overshoots below 0 stores negative widths, and the matrices' five-decimal
    // fractions leave a trace below 0 (about -5e-6 of a width) where B-spline widths drop to 0.
    size_t push_curve3(const Curve3Type& curve);

    size_t get_curve1_count() const;
    size_t get_curve3_count() const;
    const Curve1Type& get_curve1(const size_t index) const;
    const Curve3Type& get_curve3(const size_t index) const;

    // 0: curve objects have no material slots (an instance uses its first material mapping).
    size_t get_material_slot_count() const override;

    // Null, as there is no slot to name (precondition: index < get_material_slot_count(), which
    // no index meets).
    const char* get_material_slot(const size_t index) const override;

private:
    friend class CurveObjectFactory;

    struct Impl;
    Impl* impl;

    CurveObject(const char* name, const ParamArray& params);
    ~CurveObject() override;
};

// Makes curve objects; a plain value that callers construct on the spot.
class APPLESEED_DLLSYMBOL CurveObjectFactory : public IObjectFactory
{
public:
    void release() override;

    // "curve_object".
    const char* get_model() const override;

    // A new, empty CurveObject (held as an Object) with a copy of params.
    foundation::auto_release_ptr<Object> create(const char* name,
                                                const ParamArray& params) const override;
};

} // namespace renderer
