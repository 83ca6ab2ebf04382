#ifndef VORNAPPLESEED_VALUE_CLEANUP_H
#define VORNAPPLESEED_VALUE_CLEANUP_H

// Private to the library: values made into what a renderer needs, whatever the input holds:
// directions (normals, tangents) into unit vectors, curve widths into finite widths of 0 or more,
// curve opacities into 0 to 1. A clean-up is a function object that returns the value to store,
// counts the values its warning reports, and names what they were and what became of them (see
// warnCleaned() in VariableChecks.h).

#include "AlwaysInline.h"

#include <Imath/ImathVec.h>

#include <cmath>
#include <cstddef>
#include <limits>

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

// Keeps widths that are finite and 0 or more (-0 included) and makes every other one 0, counting
// those: appleseed takes no negative width, and an infinite one would fill its bounding boxes.
struct WidthCleanup
{
    static constexpr const char* Problem = "are negative or not finite";
    static constexpr const char* Outcome = "stored as 0";

    size_t reported = 0;

    // False for not-a-number too. Both tests are made, which lets the compiler test many values
    // at once.
    static VORN_ALWAYS_INLINE bool keeps(float width)
    {
        return (width >= 0.0f) & (width <= std::numeric_limits<float>::max());
    }

    VORN_ALWAYS_INLINE float operator()(float width)
    {
        if (keeps(width))
        {
            return width;
        }
        ++reported;
        return 0.0f;
    }
};

// Clamps opacities to 0 to 1, counting the values it changes; not-a-number becomes 0.
struct OpacityClamp
{
    static constexpr const char* Problem = "are not within 0 to 1";
    static constexpr const char* Outcome = "clamped to 0 to 1";

    size_t reported = 0;

    static VORN_ALWAYS_INLINE bool keeps(float opacity)
    {
        return (opacity >= 0.0f) & (opacity <= 1.0f);
    }

    VORN_ALWAYS_INLINE float operator()(float opacity)
    {
        if (keeps(opacity))
        {
            return opacity;
        }
        ++reported;
        return opacity > 1.0f ? 1.0f : 0.0f;
    }
};

// A `Cleanup` (one that says which values it `keeps` as they are) that has counted, as its
// warning reports them, the `count` values it would change, without storing anything: for
// conversions that read a value more than once, so that the warning counts values, not reads.
// Counted without a branch, which lets the compiler test many values at once.
template <typename Cleanup, typename T>
Cleanup countChanges(const T* values, size_t count)
{
    unsigned changed = 0;
    for (size_t i = 0; i < count; ++i)
    {
        changed += unsigned(!Cleanup::keeps(values[i]));
    }
    Cleanup cleanup;
    cleanup.reported = changed;
    return cleanup;
}

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_VALUE_CLEANUP_H
