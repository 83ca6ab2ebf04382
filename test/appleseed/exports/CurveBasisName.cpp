// undefined foundation::get_curve_basis_name: appleseed keeps the names of the bases to itself.
#include "foundation/curve/curvebasis.h"

#include <cstdio>

int main()
{
    std::puts(foundation::get_curve_basis_name(foundation::CurveBasis::BSpline));
}
