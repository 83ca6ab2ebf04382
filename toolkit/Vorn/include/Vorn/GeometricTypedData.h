#ifndef VORN_GEOMETRICTYPEDDATA_H
#define VORN_GEOMETRICTYPEDDATA_H

#include "Vorn/TypedData.h"

#include <Imath/ImathVec.h>

#include <vector>

namespace Vorn
{

namespace GeometricData
{
// What the values stand for; carried by copies and blends, compared by isEqualTo.
enum Interpretation
{
    None,
    Point,
    Normal,
    Vector,
    Color,
    UV
};
} // namespace GeometricData

// Typed data with a geometric interpretation. It has the type id and name of its value type's
// typed data (V3fVectorData, ...); everything else behaves as TypedData<T>: copies and blends
// (linearInterpolate) keep this object's class and interpretation.
template <typename T>
class GeometricTypedData : public TypedData<T>
{
public:
    explicit GeometricTypedData(const T& value = T(),
                                GeometricData::Interpretation interpretation = GeometricData::None);
    GeometricTypedData(const GeometricTypedData& other);
    GeometricTypedData& operator=(const GeometricTypedData& other);

    GeometricData::Interpretation getInterpretation() const;
    void setInterpretation(GeometricData::Interpretation interpretation);

    boost::intrusive_ptr<GeometricTypedData> copy() const;

    // Equal values and equal interpretations.
    bool isEqualTo(const Object* other) const override;

protected:
    ~GeometricTypedData() override;
    ObjectPtr doCopy() const override;

private:
    GeometricData::Interpretation m_interpretation;
};

typedef GeometricTypedData<std::vector<Imath::V2f>> V2fVectorData;
typedef GeometricTypedData<std::vector<Imath::V3f>> V3fVectorData;

VORN_DECLARE_PTR(V2fVectorData)
VORN_DECLARE_PTR(V3fVectorData)

extern template class GeometricTypedData<std::vector<Imath::V2f>>;
extern template class GeometricTypedData<std::vector<Imath::V3f>>;

} // namespace Vorn

#endif // VORN_GEOMETRICTYPEDDATA_H
