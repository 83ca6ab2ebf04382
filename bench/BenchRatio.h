#ifndef VORNAPPLESEED_BENCH_BENCH_RATIO_H
#define VORNAPPLESEED_BENCH_BENCH_RATIO_H

// What the geometry benchmarks report their times with: ratios against a baseline timed in the
// same iterations.

#include <algorithm>
#include <limits>
#include <vector>

namespace BenchRatio
{

// The ratio of two times over a benchmark's iterations: the median of the iterations' own
// ratios. The two times of an iteration are taken right after each other and share the machine's
// load of the moment; the median drops the iterations that a burst of load split, where a ratio of
// sums would keep them.
class Ratio
{
public:
    void add(double numerator, double denominator) { m_values.push_back(numerator / denominator); }

    // Not a number before the first iteration.
    double median() const
    {
        if (m_values.empty())
        {
            return std::numeric_limits<double>::quiet_NaN();
        }
        std::vector<double> values = m_values;
        std::sort(values.begin(), values.end());
        const size_t half = values.size() / 2;
        return values.size() % 2 ? values[half] : 0.5 * (values[half - 1] + values[half]);
    }

private:
    std::vector<double> m_values;
};

} // namespace BenchRatio

#endif // VORNAPPLESEED_BENCH_BENCH_RATIO_H
