/*
 * Checks who owns an object as auto_release_ptr is copied, assigned, converted, passed and reset.
 * Objects of a small hierarchy add to a counter local to the test when they are released, so each
 * expected count tells how many objects have gone by that point. Inner scopes end before the last
 * count, so that it includes what the destructors release.
 */
#include "foundation/utility/autoreleaseptr.h"

#include <gtest/gtest.h>

using foundation::auto_release_ptr;

namespace
{

// Counts the releases made on objects of a hierarchy.
struct Base
{
    // The counter is held by reference, so it must outlive the object.
    explicit Base(int& releases) : m_releases(releases) {}
    virtual ~Base() = default;

    void release()
    {
        ++m_releases;
        // The object deletes itself, so it must come from `new` and be released just once.
        delete this;
    }

    int& m_releases;
};

struct Derived : Base
{
    using Base::Base;
    int m_value = 42;
};

auto_release_ptr<Base> make_base(int& releases)
{
    // The object is really a Derived, which is what makes the later conversion down from Base
    // valid.
    return auto_release_ptr<Base>(new Derived(releases));
}

auto_release_ptr<Derived> make_derived(int& releases)
{
    auto_release_ptr<Derived> ptr(new Derived(releases));
    // Returning the named pointer hands its object to the caller without a release.
    return ptr;
}

// Takes ownership and drops it.
void consume(auto_release_ptr<Base> ptr)
{
    EXPECT_TRUE(ptr);
}

} // namespace

TEST(AutoReleasePtr, DestructorReleasesOnceAndNullIsNotReleased)
{
    int releases = 0;
    {
        auto_release_ptr<Base> ptr(new Base(releases));
        auto_release_ptr<Base> empty;
        EXPECT_FALSE(empty);
        EXPECT_EQ(empty.get(), nullptr);
    }
    EXPECT_EQ(releases, 1);
}

TEST(AutoReleasePtr, CopyAndAssignmentTransferOwnership)
{
    int releases = 0;
    {
        auto_release_ptr<Base> a(new Base(releases));
        Base* const raw = a.get();

        auto_release_ptr<Base> b(a);
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_EQ(b.get(), raw);

        auto_release_ptr<Base> c(new Base(releases));
        c = b; // releases c's previous object
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(c.get(), raw);

        c = c; // self-assignment keeps the object
        EXPECT_EQ(c.get(), raw);
        EXPECT_EQ(releases, 1);
    }
    // The assignment to `c` released one object and the end of the scope the other; `a` and `b`
    // were null by then.
    EXPECT_EQ(releases, 2);
}

TEST(AutoReleasePtr, ConvertsUpAndDownTheHierarchy)
{
    int releases = 0;
    {
        // Down from a temporary, as appleseed code converts factory results.
        auto_release_ptr<Derived> down = make_base(releases);
        ASSERT_TRUE(down);
        EXPECT_EQ(down->m_value, 42);

        // Up from a named pointer, which becomes null.
        auto_release_ptr<Base> up(down);
        EXPECT_FALSE(down);
        EXPECT_TRUE(up);

        // Up from a temporary, and assignment from temporaries of either type.
        auto_release_ptr<Base> up_from_temporary = make_derived(releases);
        up_from_temporary = make_derived(releases);
        up_from_temporary = make_base(releases);
        // The second and third assignments each released the object held before, while the first
        // object from make_base now belongs to `up`.
        EXPECT_EQ(releases, 2);

        // Converting assignment from a named pointer.
        auto_release_ptr<Derived> other(new Derived(releases));
        up = other;
        EXPECT_FALSE(other);
        EXPECT_EQ(releases, 3);
    }
    // `up` and `up_from_temporary` still held one object each, which brings the count from 3 to 5.
    EXPECT_EQ(releases, 5);
}

TEST(AutoReleasePtr, TemporariesAndNamedPointersPassByValue)
{
    int releases = 0;
    consume(make_base(releases));
    EXPECT_EQ(releases, 1);
    consume(make_derived(releases));
    EXPECT_EQ(releases, 2);

    auto_release_ptr<Base> named(new Base(releases));
    // The parameter takes the object from `named` and releases it when the call is over.
    consume(named);
    EXPECT_FALSE(named);
    EXPECT_EQ(releases, 3);
}

TEST(AutoReleasePtr, ReleaseGivesUpOwnershipWithoutReleasing)
{
    int releases = 0;
    Base* raw = nullptr;
    {
        auto_release_ptr<Base> ptr(new Base(releases));
        raw = ptr.release();
        EXPECT_FALSE(ptr);
        EXPECT_EQ(ptr.release(), nullptr);
    }
    EXPECT_EQ(releases, 0);
    // Ownership went to the caller with ptr.release(), so the test must release the object itself.
    raw->release();
    EXPECT_EQ(releases, 1);
}

TEST(AutoReleasePtr, ResetReleasesThePreviousObjectOnly)
{
    int releases = 0;
    auto_release_ptr<Base> ptr(new Base(releases));
    Base* const second = new Base(releases);

    ptr.reset(second);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(ptr.get(), second);
    EXPECT_EQ(&ptr.ref(), second);
    EXPECT_EQ(&*ptr, second);

    // Releasing first would delete the very object that is to be kept.
    ptr.reset(second); // the same object is kept, not released
    EXPECT_EQ(releases, 1);

    ptr.reset();
    EXPECT_EQ(releases, 2);
    EXPECT_FALSE(ptr);
}
