// needs foundation/math/matrix.h: the basis header holds plain arrays.
#include "foundation/curve/curvebasis.h"

float bspline_corner()
{
    const foundation::Matrix4f basis =
        foundation::Matrix4f::from_array(foundation::BSplineBasisArray);
    return basis(3, 3);
}
