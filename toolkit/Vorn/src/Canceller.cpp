/*
 * Passes a stop request between threads through an atomic flag that cancel() sets; check() polls
 * it, throws Cancelled once set, and ignores null.
 */
#include "Vorn/Canceller.h"

#include "Vorn/Exception.h"

namespace Vorn
{

Canceller::Canceller() : m_cancelled(false) {}

void Canceller::cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
}

bool Canceller::cancelled() const
{
    return m_cancelled.load(std::memory_order_relaxed);
}

void Canceller::check(const Canceller* canceller)
{
    if (canceller && canceller->cancelled())
    {
        throw Cancelled();
    }
}

} // namespace Vorn
