#ifndef VORNAPPLESEED_TEST_TOOLKIT_STANDARD_BASES_H
#define VORNAPPLESEED_TEST_TOOLKIT_STANDARD_BASES_H

// The standard cubic bases as rows of a table of cases, and a check of a basis against its row.
// The rows hold only functions that return the bases, so that a table of them builds none.

#include "Vorn/CubicBasis.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <vector>

namespace StandardBases
{

using Vorn::CubicBasisf;

using TestUtils::operator<<;

struct BasisCase
{
    const char* name;
    const CubicBasisf& (*get)();
    unsigned step;
    float matrix[16];
};

inline const std::vector<BasisCase>& basisCases()
{
    static const std::vector<BasisCase> cases = {
        {"Bezier", &CubicBasisf::bezier, 3, {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}},
        {"BSpline",
         &CubicBasisf::bSpline,
         1,
         {-0.16666667f, 0.5f, -0.5f, 0.16666667f, 0.5f, -1, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0.16666667f,
          0.66666669f, 0.16666667f, 0}},
        {"Linear", &CubicBasisf::linear, 1, {0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0}},
        {"CatmullRom",
         &CubicBasisf::catmullRom,
         1,
         {-0.5f, 1.5f, -1.5f, 0.5f, 1, -2.5f, 2, -0.5f, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0}},
    };
    return cases;
}

inline void expectBasis(const BasisCase& c, const CubicBasisf& basis)
{
    EXPECT_EQ(basis.step, c.step);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(basis.matrix[row][column], c.matrix[row * 4 + column])
                << "row " << row << " column " << column;
        }
    }
}

} // namespace StandardBases

#endif // VORNAPPLESEED_TEST_TOOLKIT_STANDARD_BASES_H
