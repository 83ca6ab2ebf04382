#pragma once

// The values of a Bezier curve as eight channels, so that a check runs over points, widths,
// opacities and colours alike: 0-2 the point, 3 the width, 4 the opacity, 5-7 the colour.

#include <cstddef>

namespace appleseed_test
{

constexpr size_t CurveChannels = 8;

// Channel `channel` of control point i.
template <typename Curve>
double control_channel(const Curve& curve, const size_t i, const size_t channel)
{
    if (channel < 3)
        return curve.get_control_point(i)[channel];
    if (channel == 3)
        return curve.get_width(i);
    if (channel == 4)
        return curve.get_opacity(i);
    return curve.get_color(i)[channel - 5];
}

// Channel `channel` of the curve's own evaluation at t.
template <typename Curve>
double evaluated_channel(const Curve& curve, const size_t channel, const float t)
{
    if (channel < 3)
        return curve.evaluate_point(t)[channel];
    if (channel == 3)
        return curve.evaluate_width(t);
    if (channel == 4)
        return curve.evaluate_opacity(t);
    return curve.evaluate_color(t)[channel - 5];
}

} // namespace appleseed_test
