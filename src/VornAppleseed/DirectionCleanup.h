#ifndef VORNAPPLESEED_DIRECTION_CLEANUP_H
#define VORNAPPLESEED_DIRECTION_CLEANUP_H

// Private to the library: directions (normals, tangents) made into the unit vectors a renderer
// needs, whatever the input holds. A clean-up is a function object that counts the values its
// warning reports, and names what they were and what became of them (see warnCleaned() in
// VariableChecks.h); curve widths and opacities are cleaned in the same way.

#include "AlwaysInline.h"

#include <Imath/ImathVec.h>

#include <cmath>
#include <cstddef>

namespace VornAppleseed
{
namespace Detail
{

// Scales directions to unit length in single precision, counting the values that are not finite.
struct Normaliser
{
    // "Variable \"<name>\" has values that <Problem> - <k> of <n> <what> <Outcome>."
    static constexpr const char* Problem = "are not finite";
    static constexpr const char* Outcome = "stored as unit directions";

    // The values with an infinite or not-a-number component so far.
    size_t reported = 0;

    VORN_ALWAYS_INLINE Imath::V3f operator()(const Imath::V3f& v)
    {
        const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
        if (std::isnormal(s))
        {
            const float r = 1.0f / std::sqrt(s);
            return Imath::V3f(v.x * r, v.y * r, v.z * r);
        }
        return outsideFloatRange(v);
    }

    // The squared length is zero, subnormal, infinite or not a number.
    Imath::V3f outsideFloatRange(const Imath::V3f& v);
};

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_DIRECTION_CLEANUP_H
