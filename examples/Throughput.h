#ifndef VORNAPPLESEED_EXAMPLES_THROUGHPUT_H
#define VORNAPPLESEED_EXAMPLES_THROUGHPUT_H

// The example's report of how fast a conversion went.

#include <chrono>
#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>

namespace Throughput
{

// "<count> <what> in <milliseconds, 3 decimals> ms, <count per second> <what> per second", or
// "..., too fast to measure" when no time was measured.
inline std::string text(std::size_t count, const char* what,
                        std::chrono::steady_clock::duration time)
{
    const double seconds = std::chrono::duration<double>(time).count();
    std::ostringstream text;
    text << count << " " << what << " in " << std::fixed << std::setprecision(3) << seconds * 1000.0
         << " ms, ";
    if (seconds > 0.0)
    {
        text << std::setprecision(0) << double(count) / seconds << " " << what << " per second";
    }
    else
    {
        text << "too fast to measure";
    }
    return text.str();
}

} // namespace Throughput

#endif // VORNAPPLESEED_EXAMPLES_THROUGHPUT_H
