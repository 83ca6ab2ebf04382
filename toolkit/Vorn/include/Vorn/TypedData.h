#ifndef VORN_TYPEDDATA_H
#define VORN_TYPEDDATA_H

#include "Vorn/Data.h"
#include "Vorn/Spline.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

// Typed data: one value of type T held by an object.
//
// Principles: copies share the value's storage until one of them asks for writable(); that call
// clones the storage when it is shared (copy-on-write), so copying a large array is cheap and a
// copy's writes never reach other copies. The sharing is thread safe: copies of one value may be
// read and written on different threads at once (each object by one thread at a time). TypedData
// exists for the value types of the typedefs below only (they are instantiated in the library);
// the vector types with a geometric meaning exist as GeometricTypedData.

namespace Vorn
{

// The scalar type that a value is made of (float for Imath::V3f, std::vector<Imath::V3f> and
// Imath::M44f) and how many scalars it holds; no `Type` member for values without one (strings,
// bools, splines).
template <typename T, typename = void>
struct TypedDataBaseType
{
};

template <typename T>
class TypedData : public Data
{
public:
    typedef T ValueType;

    // 0, false, empty, zero vectors and colours, identity matrices.
    TypedData();
    explicit TypedData(const T& value);
    // Shares the storage of `other`.
    TypedData(const TypedData& other);
    TypedData& operator=(const TypedData& other);

    TypeId typeId() const override;
    const char* typeName() const override;
    bool isInstanceOf(TypeId typeId) const override;
    static TypeId staticTypeId();
    static const char* staticTypeName();

    boost::intrusive_ptr<TypedData> copy() const;

    const T& readable() const;
    // The value for writing; clones the storage first when another copy shares it. References
    // returned by readable() of this object are invalid after it.
    T& writable();

    // The first scalar of the value (null for an empty vector) and the number of scalars (for a
    // std::vector, of all its elements). Only for values with a scalar base type.
    template <typename U = T>
    const typename TypedDataBaseType<U>::Type* baseReadable() const;
    template <typename U = T>
    typename TypedDataBaseType<U>::Type* baseWritable();
    template <typename U = T>
    size_t baseSize() const;

    // Same type id and equal value.
    bool isEqualTo(const Object* other) const override;
    // a + (b - a) * x computed in the element type (int rounds to nearest) for float, double, int,
    // V2f, V3f, Color3f, M33f, M44f and vectors of float, double, V2f, V3f, Color3f; null for other
    // value types and for vectors of different sizes.
    ObjectPtr linearInterpolate(const Object* other, double x) const override;

protected:
    ~TypedData() override;
    ObjectPtr doCopy() const override;

private:
    struct Storage;
    boost::intrusive_ptr<Storage> m_storage;
};

typedef TypedData<float> FloatData;
typedef TypedData<int> IntData;
typedef TypedData<double> DoubleData;
typedef TypedData<bool> BoolData;
typedef TypedData<std::string> StringData;
typedef TypedData<Imath::V2i> V2iData;
typedef TypedData<Imath::V2f> V2fData;
typedef TypedData<Imath::V3f> V3fData;
typedef TypedData<Imath::Color3f> Color3fData;
typedef TypedData<Imath::M33f> M33fData;
typedef TypedData<Imath::M44f> M44fData;
typedef TypedData<std::vector<float>> FloatVectorData;
typedef TypedData<std::vector<double>> DoubleVectorData;
typedef TypedData<std::vector<int>> IntVectorData;
typedef TypedData<std::vector<Imath::Color3f>> Color3fVectorData;
typedef TypedData<std::vector<std::string>> StringVectorData;
typedef TypedData<Splineff> SplineffData;
typedef TypedData<SplinefColor3f> SplinefColor3fData;

VORN_DECLARE_PTR(FloatData)
VORN_DECLARE_PTR(IntData)
VORN_DECLARE_PTR(DoubleData)
VORN_DECLARE_PTR(BoolData)
VORN_DECLARE_PTR(StringData)
VORN_DECLARE_PTR(V2iData)
VORN_DECLARE_PTR(V2fData)
VORN_DECLARE_PTR(V3fData)
VORN_DECLARE_PTR(Color3fData)
VORN_DECLARE_PTR(M33fData)
VORN_DECLARE_PTR(M44fData)
VORN_DECLARE_PTR(FloatVectorData)
VORN_DECLARE_PTR(DoubleVectorData)
VORN_DECLARE_PTR(IntVectorData)
VORN_DECLARE_PTR(Color3fVectorData)
VORN_DECLARE_PTR(StringVectorData)
VORN_DECLARE_PTR(SplineffData)
VORN_DECLARE_PTR(SplinefColor3fData)

// --- Scalar base types -------------------------------------------------------------------------

// data(value): the first scalar; size(value): the number of scalars.
template <typename T>
struct TypedDataScalarBaseType
{
    typedef T Type;
    static const Type* data(const T& value) { return &value; }
    static size_t size(const T&) { return 1; }
};

template <>
struct TypedDataBaseType<float> : TypedDataScalarBaseType<float>
{
};
template <>
struct TypedDataBaseType<double> : TypedDataScalarBaseType<double>
{
};
template <>
struct TypedDataBaseType<int> : TypedDataScalarBaseType<int>
{
};

// Imath's vector, colour and matrix types are plain arrays of their N scalars.
template <typename T, typename S, size_t N>
struct TypedDataCompoundBaseType
{
    static_assert(sizeof(T) == sizeof(S) * N, "compound value is not a plain array of scalars");
    typedef S Type;
    static constexpr size_t count = N;
    static const Type* data(const T& value) { return reinterpret_cast<const Type*>(&value); }
    static size_t size(const T&) { return N; }
};

template <typename S>
struct TypedDataBaseType<Imath::Vec2<S>> : TypedDataCompoundBaseType<Imath::Vec2<S>, S, 2>
{
};
template <typename S>
struct TypedDataBaseType<Imath::Vec3<S>> : TypedDataCompoundBaseType<Imath::Vec3<S>, S, 3>
{
};
template <typename S>
struct TypedDataBaseType<Imath::Color3<S>> : TypedDataCompoundBaseType<Imath::Color3<S>, S, 3>
{
};
template <typename S>
struct TypedDataBaseType<Imath::Matrix33<S>> : TypedDataCompoundBaseType<Imath::Matrix33<S>, S, 9>
{
};
template <typename S>
struct TypedDataBaseType<Imath::Matrix44<S>> : TypedDataCompoundBaseType<Imath::Matrix44<S>, S, 16>
{
};

// A vector's elements are contiguous, so its scalars are too.
template <typename E>
struct TypedDataBaseType<std::vector<E>, std::void_t<typename TypedDataBaseType<E>::Type>>
{
    typedef typename TypedDataBaseType<E>::Type Type;
    static const Type* data(const std::vector<E>& value)
    {
        return value.empty() ? nullptr : TypedDataBaseType<E>::data(value.front());
    }
    static size_t size(const std::vector<E>& value)
    {
        return value.empty() ? 0 : value.size() * TypedDataBaseType<E>::size(value.front());
    }
};

template <typename T>
template <typename U>
const typename TypedDataBaseType<U>::Type* TypedData<T>::baseReadable() const
{
    static_assert(std::is_same_v<U, T>, "baseReadable() takes no template argument");
    return TypedDataBaseType<U>::data(readable());
}

template <typename T>
template <typename U>
typename TypedDataBaseType<U>::Type* TypedData<T>::baseWritable()
{
    static_assert(std::is_same_v<U, T>, "baseWritable() takes no template argument");
    return const_cast<typename TypedDataBaseType<U>::Type*>(TypedDataBaseType<U>::data(writable()));
}

template <typename T>
template <typename U>
size_t TypedData<T>::baseSize() const
{
    static_assert(std::is_same_v<U, T>, "baseSize() takes no template argument");
    return TypedDataBaseType<U>::size(readable());
}

extern template class TypedData<float>;
extern template class TypedData<int>;
extern template class TypedData<double>;
extern template class TypedData<bool>;
extern template class TypedData<std::string>;
extern template class TypedData<Imath::V2i>;
extern template class TypedData<Imath::V2f>;
extern template class TypedData<Imath::V3f>;
extern template class TypedData<Imath::Color3f>;
extern template class TypedData<Imath::M33f>;
extern template class TypedData<Imath::M44f>;
extern template class TypedData<std::vector<float>>;
extern template class TypedData<std::vector<double>>;
extern template class TypedData<std::vector<int>>;
extern template class TypedData<std::vector<Imath::Color3f>>;
extern template class TypedData<std::vector<std::string>>;
extern template class TypedData<std::vector<Imath::V2f>>;
extern template class TypedData<std::vector<Imath::V3f>>;
extern template class TypedData<Splineff>;
extern template class TypedData<SplinefColor3f>;

} // namespace Vorn

// The geometric vector typedefs (V2fVectorData, V3fVectorData) belong with the others.
#include "Vorn/GeometricTypedData.h"

#endif // VORN_TYPEDDATA_H
