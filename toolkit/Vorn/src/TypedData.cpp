/*
 * Implements value objects with copy-on-write storage. Each TypedData points to a
 * reference-counted Storage; copying the object copies only that pointer, and writable() clones
 * the storage when its count is above 1. Blending computes a separate value and installs it as new
 * storage in a copy of the left-hand object, so neither input changes. A single macro list drives
 * ids, names and instantiations.
 */
#include "Vorn/TypedData.h"

#include <cmath>
#include <utility>

namespace Vorn
{

// Every value type that TypedData exists for, with the name of its class. One list gives the type
// ids, the type names and the explicit instantiations.
#define VORN_TYPED_DATA_TYPES(X)                                                                   \
    X(float, FloatData)                                                                            \
    X(int, IntData)                                                                                \
    X(double, DoubleData)                                                                          \
    X(bool, BoolData)                                                                              \
    X(std::string, StringData)                                                                     \
    X(Imath::V2i, V2iData)                                                                         \
    X(Imath::V2f, V2fData)                                                                         \
    X(Imath::V3f, V3fData)                                                                         \
    X(Imath::Color3f, Color3fData)                                                                 \
    X(Imath::M33f, M33fData)                                                                       \
    X(Imath::M44f, M44fData)                                                                       \
    X(std::vector<float>, FloatVectorData)                                                         \
    X(std::vector<double>, DoubleVectorData)                                                       \
    X(std::vector<int>, IntVectorData)                                                             \
    X(std::vector<Imath::Color3f>, Color3fVectorData)                                              \
    X(std::vector<std::string>, StringVectorData)                                                  \
    X(std::vector<Imath::V2f>, V2fVectorData)                                                      \
    X(std::vector<Imath::V3f>, V3fVectorData)                                                      \
    X(Splineff, SplineffData)                                                                      \
    X(SplinefColor3f, SplinefColor3fData)

namespace
{

// Has no general definition, so a value type absent from the list fails to compile instead of
// getting a wrong id.
template <typename T>
struct TypedDataTraits;

// The entry (float, FloatData) gives FloatDataTypeId, which is 22, and the name "FloatData"; each
// listed name therefore needs an enumerator with the TypeId suffix.
#define VORN_TYPED_DATA_TRAITS(ValueType, Name)                                                    \
    template <>                                                                                    \
    struct TypedDataTraits<ValueType>                                                              \
    {                                                                                              \
        static constexpr TypeId typeId = Name##TypeId;                                             \
        static constexpr const char* typeName = #Name;                                             \
    };
VORN_TYPED_DATA_TYPES(VORN_TYPED_DATA_TRAITS)
#undef VORN_TYPED_DATA_TRAITS

// Values blended by a + (b - a) * x in their own scalar type. Integer vectors are left out on
// purpose: they hold indices and counts, which a blend would corrupt.
// The value of a default-constructed TypedData. Imath's vectors and colours leave their
// components uninitialised, so they start at zero here; matrices start as the identity.
template <typename T>
T initialValue()
{
    if constexpr (std::is_same_v<T, Imath::V2i> || std::is_same_v<T, Imath::V2f> ||
                  std::is_same_v<T, Imath::V3f> || std::is_same_v<T, Imath::Color3f>)
    {
        return T(0);
    }
    else
    {
        // The parentheses matter: they make plain numbers start at 0 and bool at false instead of
        // being indeterminate.
        return T();
    }
}

// Selects the types that the generic blend() accepts, alone or as vector elements. The default is
// false, so linearInterpolate() gives null for a type without a specialisation. int has none:
// blendValues() admits a single int by a separate test, which keeps vectors of int out.
template <typename T>
struct IsBlendable : std::false_type
{
};
template <>
struct IsBlendable<float> : std::true_type
{
};
template <>
struct IsBlendable<double> : std::true_type
{
};
template <>
struct IsBlendable<Imath::V2f> : std::true_type
{
};
template <>
struct IsBlendable<Imath::V3f> : std::true_type
{
};
template <>
struct IsBlendable<Imath::Color3f> : std::true_type
{
};
template <>
struct IsBlendable<Imath::M33f> : std::true_type
{
};
template <>
struct IsBlendable<Imath::M44f> : std::true_type
{
};

// x is converted to the scalar type first, so float values blend entirely in float. With a = 2, b
// = 6 and x = 0.25 the result is 2 + 4 * 0.25 = 3; x = 1.5 extrapolates to 8.
template <typename T>
T blend(const T& a, const T& b, double x)
{
    typedef typename TypedDataBaseType<T>::Type Scalar;
    return a + (b - a) * Scalar(x);
}

// Preferred over the template for int arguments. The difference is taken in double, where it
// cannot overflow int, and lround() sends halves away from zero: 1 and 4 at x = 0.5 give 2.5,
// hence 3, while -1 and -4 give -3.
int blend(int a, int b, double x)
{
    return int(std::lround(double(a) + (double(b) - double(a)) * x));
}

// Writes the blend of `a` and `b` into `result`; false when they cannot be blended.
template <typename T>
bool blendValues(const T& a, const T& b, double x, T& result)
{
    // Decided at compile time, so types without subtraction, such as strings, never instantiate
    // blend().
    if constexpr (IsBlendable<T>::value || std::is_same_v<T, int>)
    {
        result = blend(a, b, x);
        return true;
    }
    else
    {
        return false;
    }
}

// More specialised than the overload above, so it is chosen for every std::vector; the elements'
// type then decides whether a blend exists.
template <typename E>
bool blendValues(const std::vector<E>& a, const std::vector<E>& b, double x, std::vector<E>& result)
{
    if constexpr (IsBlendable<E>::value)
    {
        // Two empty vectors pass this test and blend to an empty vector.
        if (a.size() != b.size())
        {
            return false;
        }
        const size_t size = a.size();
        // Must come before data() is taken, because resizing can reallocate the elements.
        result.resize(size);
        E* out = result.data();
        const E* aValues = a.data();
        const E* bValues = b.data();
        for (size_t i = 0; i < size; ++i)
        {
            out[i] = blend(aValues[i], bValues[i], x);
        }
        return true;
    }
    else
    {
        return false;
    }
}

} // namespace

// The part that copies share. Its reference count is separate from the count of the TypedData
// pointing to it, and is the one writable() tests.
template <typename T>
struct TypedData<T>::Storage : public RefCounted
{
    explicit Storage(const T& value) : value(value) {}
    // Lets linearInterpolate() hand over a blended vector without copying its elements.
    explicit Storage(T&& value) : value(std::move(value)) {}

    T value;
};

template <typename T>
TypedData<T>::TypedData() : m_storage(new Storage(initialValue<T>()))
{
}

template <typename T>
TypedData<T>::TypedData(const T& value) : m_storage(new Storage(value))
{
}

template <typename T>
TypedData<T>::TypedData(const TypedData& other) : Data(other), m_storage(other.m_storage)
{
}

template <typename T>
TypedData<T>& TypedData<T>::operator=(const TypedData& other)
{
    Data::operator=(other);
    // Lets go of the old storage, which is deleted if no other copy holds it. Data's assignment
    // leaves this object's own reference count alone.
    m_storage = other.m_storage;
    return *this;
}

template <typename T>
TypedData<T>::~TypedData() = default;

template <typename T>
TypeId TypedData<T>::typeId() const
{
    return TypedDataTraits<T>::typeId;
}

template <typename T>
const char* TypedData<T>::typeName() const
{
    return TypedDataTraits<T>::typeName;
}

template <typename T>
bool TypedData<T>::isInstanceOf(TypeId typeId) const
{
    return typeId == TypedDataTraits<T>::typeId || Data::isInstanceOf(typeId);
}

template <typename T>
TypeId TypedData<T>::staticTypeId()
{
    return TypedDataTraits<T>::typeId;
}

template <typename T>
const char* TypedData<T>::staticTypeName()
{
    return TypedDataTraits<T>::typeName;
}

template <typename T>
boost::intrusive_ptr<TypedData<T>> TypedData<T>::copy() const
{
    // doCopy() is virtual, so the result has this object's real class, which is TypedData or
    // derived from it; that makes the static cast valid.
    return boost::static_pointer_cast<TypedData>(doCopy());
}

template <typename T>
const T& TypedData<T>::readable() const
{
    return m_storage->value;
}

template <typename T>
T& TypedData<T>::writable()
{
    // A count of 1 means no other copy can reach the storage, so it may change in place; the
    // acquire load orders this after everything former sharers did with it.
    if (m_storage->refCount() > 1)
    {
        // The clone is complete before the assignment releases the old storage, so its source
        // stays alive throughout the copy.
        m_storage = new Storage(m_storage->value);
    }
    return m_storage->value;
}

template <typename T>
bool TypedData<T>::isEqualTo(const Object* other) const
{
    if (!Data::isEqualTo(other))
    {
        return false;
    }
    // Valid only after the check above, since equal type ids mean that both objects hold a T.
    const TypedData* typedOther = static_cast<const TypedData*>(other);
    // Shared storage counts as equal without looking at the elements. A copy holding a NaN thus
    // equals its source, while NaNs in separate storages compare unequal.
    return m_storage == typedOther->m_storage || readable() == typedOther->readable();
}

template <typename T>
ObjectPtr TypedData<T>::linearInterpolate(const Object* other, double x) const
{
    // Repeated here because this method can be called directly, and the cast below relies on it.
    if (!other || other->typeId() != typeId())
    {
        return nullptr;
    }
    // May be uninitialised for plain types; it is read only after blendValues() returns true,
    // having filled it.
    T value;
    if (!blendValues(readable(), static_cast<const TypedData*>(other)->readable(), x, value))
    {
        return nullptr;
    }
    // A copy keeps this object's class and anything a derived class adds (an interpretation);
    // its storage is then replaced rather than cloned and overwritten.
    boost::intrusive_ptr<TypedData> result = copy();
    result->m_storage = new Storage(std::move(value));
    return result;
}

template <typename T>
ObjectPtr TypedData<T>::doCopy() const
{
    // The copy constructor shares the storage, so the cost does not grow with the value's size.
    return new TypedData(*this);
}

#define VORN_TYPED_DATA_INSTANTIATION(ValueType, Name) template class TypedData<ValueType>;
// Emits the member definitions of this source for each listed type; the header's extern template
// declarations make other sources link to them.
VORN_TYPED_DATA_TYPES(VORN_TYPED_DATA_INSTANTIATION)
#undef VORN_TYPED_DATA_INSTANTIATION

} // namespace Vorn
