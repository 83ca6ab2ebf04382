// needs renderer/modeling/object/curveobject.h: the writer header only forward-declares the object.
#include "renderer/modeling/object/curveobjectwriter.h"

#include <cstddef>

size_t segment_count(const renderer::CurveObject& object)
{
    return object.get_curve1_count();
}
