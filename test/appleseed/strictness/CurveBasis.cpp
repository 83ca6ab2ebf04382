// needs foundation/curve/curvebasis.h: the curve object only declares the basis enumeration.
#include "renderer/api/object.h"

void use_bsplines(renderer::CurveObject& object)
{
    object.push_basis(foundation::CurveBasis::BSpline);
}
