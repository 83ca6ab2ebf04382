#ifndef VORN_REFCOUNTED_H
#define VORN_REFCOUNTED_H

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstddef>

// Reference counting shared by every toolkit object.
//
// Principles: objects are held by boost::intrusive_ptr; the count is atomic, so pointers to one
// object may be copied and dropped on any thread at once. The object is deleted when the last
// pointer goes. Copying an object (through a derived class's copy constructor) never copies its
// count: the new object starts unreferenced.

namespace Vorn
{

class RefCounted
{
public:
    // The new object starts with a count of 0 whatever the count of `other`.
    RefCounted(const RefCounted& other);
    // Keeps this object's own count: references follow objects, not values.
    RefCounted& operator=(const RefCounted& other);

    // The number of intrusive pointers holding the object now. Loaded with acquire ordering, so a
    // thread that sees 1 also sees every access made by owners that have since let go.
    size_t refCount() const;

protected:
    RefCounted();
    virtual ~RefCounted();

private:
    friend void intrusive_ptr_add_ref(const RefCounted* object);
    friend void intrusive_ptr_release(const RefCounted* object);

    mutable std::atomic<size_t> m_refCount;
};

// Adds one reference (found by argument-dependent lookup from boost::intrusive_ptr).
void intrusive_ptr_add_ref(const RefCounted* object);
// Drops one reference and deletes the object when it was the last one.
void intrusive_ptr_release(const RefCounted* object);

} // namespace Vorn

// Declares `TypePtr` and `ConstTypePtr` for a class `Type` declared (at least) before the macro.
#define VORN_DECLARE_PTR(Type)                                                                     \
    typedef boost::intrusive_ptr<Type> Type##Ptr;                                                  \
    typedef boost::intrusive_ptr<const Type> Const##Type##Ptr;

#endif // VORN_REFCOUNTED_H
