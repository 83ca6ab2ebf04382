#include "ValueCleanup.h"

#include <algorithm>

Imath::V3f VornAppleseed::Detail::Normaliser::outsideFloatRange(const Imath::V3f& v)
{
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
    {
        ++reported;
        return Imath::V3f(1.0f, 0.0f, 0.0f);
    }
    Imath::V3f scaled = v;
    if (std::isinf(v.x) || std::isinf(v.y) || std::isinf(v.z))
    {
        ++reported;
        const auto unit = [](float c) { return std::isinf(c) ? std::copysign(1.0f, c) : 0.0f; };
        scaled = Imath::V3f(unit(v.x), unit(v.y), unit(v.z));
    }
    else
    {
        const float largest = std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
        if (largest == 0.0f)
        {
            // Zero: a renderer needs some direction, and x alone is the cheapest fix.
            return Imath::V3f(1.0f, v.y, v.z);
        }
        // Divided rather than multiplied by a reciprocal, which overflows for subnormals.
        scaled = Imath::V3f(v.x / largest, v.y / largest, v.z / largest);
    }
    const float r =
        1.0f / std::sqrt((scaled.x * scaled.x + scaled.y * scaled.y) + scaled.z * scaled.z);
    return Imath::V3f(scaled.x * r, scaled.y * r, scaled.z * r);
}
