// compiles alone: appleseed's object umbrella brings in the curve object, which includes the basis
// enumeration.
#include "renderer/api/object.h"

void use_bsplines(renderer::CurveObject& object)
{
    object.push_basis(foundation::CurveBasis::BSpline);
}
