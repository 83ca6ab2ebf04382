// undefined foundation::BSplineBasisArray: appleseed keeps its basis matrices to itself.
#include "foundation/curve/curvebasis.h"

int main()
{
    return foundation::BSplineBasisArray[0] > 0.0f ? 0 : 1;
}
