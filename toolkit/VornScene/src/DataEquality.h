#ifndef VORNSCENE_DATAEQUALITY_H
#define VORNSCENE_DATAEQUALITY_H

#include "Vorn/Object.h"

namespace VornScene::Detail
{

// Content equality of two optional objects: two nulls are equal, a null and a non-null are not.
inline bool equalData(const Vorn::Object* a, const Vorn::Object* b)
{
    return a == b || (a && b && a->isEqualTo(b));
}

} // namespace VornScene::Detail

#endif // VORNSCENE_DATAEQUALITY_H
