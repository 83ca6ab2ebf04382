/*
 * Filters out nulls and differing type ids, then lets a's class do the blend.
 */
#include "Vorn/ObjectInterpolator.h"

Vorn::ObjectPtr Vorn::linearObjectInterpolation(const Object* a, const Object* b, double x)
{
    if (!a || !b || a->typeId() != b->typeId())
    {
        return nullptr;
    }
    return a->linearInterpolate(b, x);
}
