#ifndef VORN_CANCELLER_H
#define VORN_CANCELLER_H

#include <atomic>

namespace Vorn
{

// A flag that long computations poll so that another thread can stop them.
class Canceller
{
public:
    Canceller();
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    // Callable from any thread; cannot be undone.
    void cancel();
    bool cancelled() const;

    // Throws Cancelled when `canceller` is non-null and cancelled; does nothing for null.
    static void check(const Canceller* canceller);

private:
    std::atomic<bool> m_cancelled;
};

} // namespace Vorn

#endif // VORN_CANCELLER_H
