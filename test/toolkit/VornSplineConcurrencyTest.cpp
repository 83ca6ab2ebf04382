#include "Threads.h"
#include "toolkit/StandardBases.h"

#include "Vorn/CubicBasis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// In an executable of its own, so that nothing else in its process asks for the standard bases
// first: the other tests' tables make their rows' objects when the tests are registered, in every
// run, and an object holding a spline builds a basis.

namespace
{

using StandardBases::BasisCase;
using StandardBases::basisCases;
using StandardBases::expectBasis;
using Vorn::CubicBasisf;

TEST(VornSplineConcurrency, StandardBasesBuiltConcurrentlyAreOneFullyBuiltInstance)
{
    // Nothing else in this process has asked for the bases yet: the threads race to build them.
    constexpr int kThreads = 8;
    const std::vector<BasisCase>& cases = basisCases();
    std::vector<std::vector<const CubicBasisf*>> seen(kThreads);
    std::vector<std::vector<CubicBasisf>> values(kThreads);
    const auto askForBases = [&](const size_t t)
    {
        for (size_t i = 0; i < cases.size(); ++i)
        {
            // Each thread starts with another basis so that all are raced for.
            const CubicBasisf& basis = cases[(i + t) % cases.size()].get();
            seen[t].push_back(&basis);
            values[t].push_back(basis);
        }
    };
    TestUtils::onThreadsAtOnce(kThreads, askForBases);
    for (int t = 0; t < kThreads; ++t)
    {
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const BasisCase& c = cases[(i + t) % cases.size()];
            SCOPED_TRACE(std::string(c.name) + " on thread " + std::to_string(t));
            EXPECT_EQ(seen[t][i], &c.get());
            expectBasis(c, values[t][i]);
        }
    }
}

} // namespace
