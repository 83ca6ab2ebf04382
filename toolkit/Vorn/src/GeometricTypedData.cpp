/*
 * Adds an interpretation to the vector value that TypedData holds. It is a member of the object
 * itself, outside the shared copy-on-write storage, so changing it on one copy neither clones the
 * value nor affects other copies. Copies carry it along, and equality requires it to match as well
 * as the value.
 */
#include "Vorn/GeometricTypedData.h"

namespace Vorn
{

template <typename T>
GeometricTypedData<T>::GeometricTypedData(const T& value,
                                          GeometricData::Interpretation interpretation)
    : TypedData<T>(value), m_interpretation(interpretation)
{
}

template <typename T>
GeometricTypedData<T>::GeometricTypedData(const GeometricTypedData& other) = default;

template <typename T>
GeometricTypedData<T>& GeometricTypedData<T>::operator=(const GeometricTypedData& other) = default;

template <typename T>
GeometricTypedData<T>::~GeometricTypedData() = default;

template <typename T>
GeometricData::Interpretation GeometricTypedData<T>::getInterpretation() const
{
    return m_interpretation;
}

template <typename T>
void GeometricTypedData<T>::setInterpretation(GeometricData::Interpretation interpretation)
{
    m_interpretation = interpretation;
}

template <typename T>
boost::intrusive_ptr<GeometricTypedData<T>> GeometricTypedData<T>::copy() const
{
    return boost::static_pointer_cast<GeometricTypedData>(doCopy());
}

template <typename T>
bool GeometricTypedData<T>::isEqualTo(const Object* other) const
{
    if (!TypedData<T>::isEqualTo(other))
    {
        return false;
    }
    // A plain TypedData<T> shares the type id, so only a real cast tells the classes apart.
    const GeometricTypedData* geometricOther = dynamic_cast<const GeometricTypedData*>(other);
    return geometricOther && geometricOther->m_interpretation == m_interpretation;
}

template <typename T>
ObjectPtr GeometricTypedData<T>::doCopy() const
{
    // Called through TypedData's copy() as well, which is how linearInterpolate() there returns
    // this class with the interpretation of its left-hand object.
    return new GeometricTypedData(*this);
}

template class GeometricTypedData<std::vector<Imath::V2f>>;
template class GeometricTypedData<std::vector<Imath::V3f>>;

} // namespace Vorn
