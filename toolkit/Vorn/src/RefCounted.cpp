#include "Vorn/RefCounted.h"

namespace Vorn
{

RefCounted::RefCounted() : m_refCount(0) {}

RefCounted::RefCounted(const RefCounted&) : m_refCount(0) {}

RefCounted& RefCounted::operator=(const RefCounted&)
{
    return *this;
}

RefCounted::~RefCounted() = default;

size_t RefCounted::refCount() const
{
    return m_refCount.load(std::memory_order_acquire);
}

} // namespace Vorn

void Vorn::intrusive_ptr_add_ref(const RefCounted* object)
{
    // A new reference is always made from an existing one, which already orders it.
    object->m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void Vorn::intrusive_ptr_release(const RefCounted* object)
{
    // Release so that our accesses happen before the deletion (or a copy-on-write check that
    // sees the count fall), acquire so that the deleting thread sees everyone else's.
    if (object->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete object;
    }
}
