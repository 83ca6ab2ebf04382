/*
 * Replaces the program's operator new and delete so that a measured stretch of code can report its
 * peak memory growth. Both go through one allocate and deallocate pair, which adjusts a shared
 * level and peak only between startCounting(true) and stopCounting(). The counters are atomic
 * because any thread may allocate, but the starting level is plain, so one measurement runs at a
 * time.
 */
#include "Measure.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// --- Allocation accounting ---------------------------------------------------------------------

namespace
{

std::atomic<bool> g_counting(false);
// Signed: a block allocated before counting and freed during it lowers the count.
std::atomic<std::int64_t> g_allocated(0);
std::atomic<std::int64_t> g_peak(0);
std::int64_t g_before = 0;

void* allocate(size_t size, size_t alignment = 0)
{
    void* p = nullptr;
    if (alignment == 0)
    {
        // A zero size asks for one byte, so a null result can only mean failure.
        p = std::malloc(size == 0 ? 1 : size);
    }
    else if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0)
    {
        p = nullptr;
    }
    if (!p)
    {
        throw std::bad_alloc();
    }
    if (!g_counting.load(std::memory_order_relaxed))
    {
        return p;
    }
    // The block's usable size is counted, as deallocate() can read the same figure back from the
    // pointer alone.
    const std::int64_t now = g_allocated += std::int64_t(malloc_usable_size(p));
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak: with now 150, if another thread has just stored 180, the
    // loop ends and 180 stays.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now))
    {
    }
    return p;
}

void deallocate(void* p) noexcept
{
    if (p && g_counting.load(std::memory_order_relaxed))
    {
        g_allocated -= std::int64_t(malloc_usable_size(p));
    }
    std::free(p);
}

} // namespace

void Measure::startCounting(bool counting)
{
    g_counting.store(counting);
    // The level is not reset between measurements, so growth is taken from here.
    g_before = g_allocated.load();
    g_peak.store(g_before);
}

std::int64_t Measure::stopCounting()
{
    const std::int64_t peak = g_peak.load();
    g_counting.store(false);
    return peak - g_before;
}

void* operator new(size_t size)
{
    return allocate(size);
}

void* operator new[](size_t size)
{
    return allocate(size);
}

// The mesh object aligns its large arrays.
void* operator new(size_t size, std::align_val_t alignment)
{
    return allocate(size, size_t(alignment));
}

void operator delete(void* p, std::align_val_t) noexcept
{
    deallocate(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    deallocate(p);
}

void operator delete(void* p) noexcept
{
    deallocate(p);
}

void operator delete[](void* p) noexcept
{
    deallocate(p);
}

void operator delete(void* p, size_t) noexcept
{
    deallocate(p);
}

void operator delete[](void* p, size_t) noexcept
{
    deallocate(p);
}
