#ifndef VORN_OBJECT_H
#define VORN_OBJECT_H

#include "Vorn/RefCounted.h"
#include "Vorn/TypeIds.h"

#include <boost/intrusive_ptr.hpp>

// The root of the toolkit's object model.
//
// Principles: objects are reference counted and identified at run time by a TypeId (exact class)
// and isInstanceOf (class and bases), so callers test types without RTTI. copy() is always a new
// deep copy that shares no mutable state with the original. Reading one object from several
// threads at once is safe; writing it while another thread uses it is not.
//
// Every concrete class puts VORN_DECLARE_OBJECT(Type, BaseType, TypeIdValue) in the public part of
// its body and implements `ObjectPtr doCopy() const` (protected).

namespace Vorn
{

class Object;
VORN_DECLARE_PTR(Object)

class Object : public RefCounted
{
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object& other);

    // The exact type id of the object's class.
    virtual TypeId typeId() const;
    // The class name without namespace, e.g. "FloatData", "V3fVectorData", "MeshPrimitive".
    virtual const char* typeName() const;
    // True for the id of the object's class and of each of its bases.
    virtual bool isInstanceOf(TypeId typeId) const;

    static TypeId staticTypeId();
    static const char* staticTypeName();

    // A new deep copy of the object, of the same class.
    ObjectPtr copy() const;

    // True when `other` is non-null, of the same type id and of equal content. Derived classes
    // extend it: call the base version first, then compare their own members.
    virtual bool isEqualTo(const Object* other) const;
    bool operator==(const Object& other) const;
    bool operator!=(const Object& other) const;

    // The blend of this object (x = 0) and `other` (x = 1), as a new object; null when the class
    // cannot be blended (the default). Only called with `other` of the same type id; see
    // linearObjectInterpolation.
    virtual ObjectPtr linearInterpolate(const Object* other, double x) const;

protected:
    ~Object() override;

    // The new deep copy returned by copy(); each concrete class implements it.
    virtual ObjectPtr doCopy() const = 0;
};

// `object` as a T when it is one (isInstanceOf(T::staticTypeId())); null otherwise or for null.
template <typename T>
T* runTimeCast(Object* object);
template <typename T>
const T* runTimeCast(const Object* object);
template <typename T, typename U>
boost::intrusive_ptr<T> runTimeCast(const boost::intrusive_ptr<U>& object);

template <typename T>
T* runTimeCast(Object* object)
{
    return object && object->isInstanceOf(T::staticTypeId()) ? static_cast<T*>(object) : nullptr;
}

template <typename T>
const T* runTimeCast(const Object* object)
{
    return object && object->isInstanceOf(T::staticTypeId()) ? static_cast<const T*>(object)
                                                             : nullptr;
}

template <typename T, typename U>
boost::intrusive_ptr<T> runTimeCast(const boost::intrusive_ptr<U>& object)
{
    return boost::intrusive_ptr<T>(runTimeCast<T>(object.get()));
}

} // namespace Vorn

// Declares the run-time type members of `Type`, derived from `BaseType`, with id `TypeIdValue`:
// typeId(), typeName(), isInstanceOf(), staticTypeId(), staticTypeName() and a typed copy() that
// hides Object::copy(). Use it in the public part of the class body, followed by a semicolon.
#define VORN_DECLARE_OBJECT(Type, BaseType, TypeIdValue)                                           \
    Vorn::TypeId typeId() const override                                                           \
    {                                                                                              \
        return Vorn::TypeId(TypeIdValue);                                                          \
    }                                                                                              \
    const char* typeName() const override                                                          \
    {                                                                                              \
        return #Type;                                                                              \
    }                                                                                              \
    bool isInstanceOf(Vorn::TypeId typeIdToTest) const override                                    \
    {                                                                                              \
        return typeIdToTest == Vorn::TypeId(TypeIdValue) || BaseType::isInstanceOf(typeIdToTest);  \
    }                                                                                              \
    static Vorn::TypeId staticTypeId()                                                             \
    {                                                                                              \
        return Vorn::TypeId(TypeIdValue);                                                          \
    }                                                                                              \
    static const char* staticTypeName()                                                            \
    {                                                                                              \
        return #Type;                                                                              \
    }                                                                                              \
    boost::intrusive_ptr<Type> copy() const                                                        \
    {                                                                                              \
        return boost::static_pointer_cast<Type>(doCopy());                                         \
    }                                                                                              \
    static_assert(true, "")

#endif // VORN_OBJECT_H
