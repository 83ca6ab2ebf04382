#ifndef VORNAPPLESEED_TEST_THREADS_H
#define VORNAPPLESEED_TEST_THREADS_H

// The start of every test that runs code on several threads at once. It needs nothing but the
// standard library, so that the toolkit's tests share it with the library's.
//
// Such tests live in test suites whose names end in "Concurrency" (ProgressTileCallbackConcurrency,
// VornTypedDataConcurrency): CTest labels them "concurrency", and the test suite runs that label
// again under ThreadSanitizer.

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace TestUtils
{

// Runs `work(t)` for t = 0 to threadCount - 1, each on a thread of its own, and returns once all
// have finished. Each thread waits until every one has started before it calls `work`, so that
// the calls overlap, rather than the first ones ending before the last threads exist. `work` is
// called on all threads at once, through one reference.
template <typename Work>
void onThreadsAtOnce(std::size_t threadCount, Work&& work)
{
    std::atomic<std::size_t> waiting(threadCount);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [&waiting, &work, t]
            {
                --waiting;
                while (waiting.load() != 0)
                {
                    std::this_thread::yield();
                }
                work(t);
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_THREADS_H
