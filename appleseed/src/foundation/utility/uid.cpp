/*
 * Hands out ids from one atomic counter, starting at 0, so concurrent callers get different
 * values.
 */
#include "foundation/utility/uid.h"

#include <atomic>

namespace foundation
{

UniqueID new_guid()
{
    static std::atomic<UniqueID> next(0);
    return next.fetch_add(1, std::memory_order_relaxed);
}

Identifiable::Identifiable() : m_uid(new_guid()) {}

UniqueID Identifiable::get_uid() const
{
    return m_uid;
}

} // namespace foundation
