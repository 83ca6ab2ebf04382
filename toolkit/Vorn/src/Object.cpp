/*
 * Gives the base behaviour that object classes refine: type ids, copying, equality and blending.
 * copy() and the comparison operators only forward to doCopy() and isEqualTo(), so overriding
 * those changes them too.
 */
#include "Vorn/Object.h"

namespace Vorn
{

Object::Object() = default;

Object::Object(const Object& other) = default;

Object& Object::operator=(const Object& other) = default;

Object::~Object() = default;

TypeId Object::typeId() const
{
    return ObjectTypeId;
}

const char* Object::typeName() const
{
    return staticTypeName();
}

bool Object::isInstanceOf(TypeId typeId) const
{
    return typeId == ObjectTypeId;
}

TypeId Object::staticTypeId()
{
    return ObjectTypeId;
}

const char* Object::staticTypeName()
{
    return "Object";
}

ObjectPtr Object::copy() const
{
    return doCopy();
}

bool Object::isEqualTo(const Object* other) const
{
    // typeId() is virtual, so this compares the objects' actual types; value comparison is left to
    // overrides.
    return other && other->typeId() == typeId();
}

bool Object::operator==(const Object& other) const
{
    return isEqualTo(&other);
}

bool Object::operator!=(const Object& other) const
{
    return !isEqualTo(&other);
}

ObjectPtr Object::linearInterpolate(const Object*, double) const
{
    // Null tells the caller that this class has no blend.
    return nullptr;
}

} // namespace Vorn
