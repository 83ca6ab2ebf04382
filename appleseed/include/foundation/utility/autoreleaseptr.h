#pragma once

namespace foundation
{

// Principles: auto_release_ptr owns one IUnknown-style object (anything with a release() member)
// and gives it up with release() instead of delete. Ownership moves on copy and on assignment, as
// with std::auto_ptr: the source becomes null. Temporaries travel through auto_release_ptr_ref,
// so they can be passed and returned by value. Conversions to a pointer of another type
// static_cast the pointee, so they work up and down a class hierarchy; converting down to a type
// that the object is not is the caller's error. As with std::auto_ptr, copy-initialising from a
// named auto_release_ptr of another type is ambiguous (converting constructor against conversion
// operator): initialise directly, auto_release_ptr<Base> b(derived), instead.

// Carries the pointer out of a temporary auto_release_ptr; not meant to be used directly.
template <typename T>
struct auto_release_ptr_ref
{
    explicit auto_release_ptr_ref(T* ptr) noexcept : m_ptr(ptr) {}

    T* m_ptr;
};

template <typename T>
class auto_release_ptr
{
public:
    typedef T element_type;

    // Takes ownership of ptr (which may be null).
    explicit auto_release_ptr(T* ptr = nullptr) noexcept : m_ptr(ptr) {}

    // Takes ownership from rhs, which becomes null.
    auto_release_ptr(auto_release_ptr& rhs) noexcept : m_ptr(rhs.release()) {}

    // Takes ownership from rhs, whose pointer converts implicitly to T*.
    template <typename U>
    auto_release_ptr(auto_release_ptr<U>& rhs) noexcept : m_ptr(rhs.release())
    {
    }

    // Takes ownership from a temporary.
    auto_release_ptr(auto_release_ptr_ref<T> ref) noexcept : m_ptr(ref.m_ptr) {}

    // Releases the pointee, if any.
    ~auto_release_ptr()
    {
        if (m_ptr)
            m_ptr->release();
    }

    // Releases the current pointee and takes ownership from rhs, which becomes null.
    auto_release_ptr& operator=(auto_release_ptr& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    template <typename U>
    auto_release_ptr& operator=(auto_release_ptr<U>& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    auto_release_ptr& operator=(auto_release_ptr_ref<T> ref)
    {
        reset(ref.m_ptr);
        return *this;
    }

    // Give up ownership to an owner of another pointer type (static_cast: up or down).
    template <typename U>
    operator auto_release_ptr_ref<U>()
    {
        return auto_release_ptr_ref<U>(static_cast<U*>(release()));
    }

    template <typename U>
    operator auto_release_ptr<U>()
    {
        return auto_release_ptr<U>(static_cast<U*>(release()));
    }

    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    T* get() const { return m_ptr; }
    T& ref() const { return *m_ptr; }

    // Gives up ownership without releasing; returns the pointee (null if there is none).
    T* release() noexcept
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }

    // Releases the current pointee unless it is ptr, then owns ptr.
    void reset(T* ptr = nullptr)
    {
        if (ptr != m_ptr)
        {
            if (m_ptr)
                m_ptr->release();
            m_ptr = ptr;
        }
    }

private:
    T* m_ptr;
};

} // namespace foundation
