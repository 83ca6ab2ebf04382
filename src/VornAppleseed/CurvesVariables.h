#ifndef VORNAPPLESEED_CURVES_VARIABLES_H
#define VORNAPPLESEED_CURVES_VARIABLES_H

// Private to the library: the optional variables of a curves conversion ("width", "Cs", "Os"),
// checked, cleaned and warned about once, before any segment is pushed, into plain arrays that
// the segment loop (CurvesSegments.cpp) reads without a check.

#include <Imath/ImathColor.h>

#include <cstddef>
#include <vector>

namespace VornScene
{
class CurvesPrimitive;
} // namespace VornScene

namespace VornAppleseed
{
namespace CurvesAlgo
{
namespace Detail
{

// What a channel holds a value for.
enum class Spread
{
    // One value for every control point.
    Constant,
    // One value per curve.
    Uniform,
    // One value per vertex, a window taking its vertices' values.
    Vertex,
    // One value per segment end, running linearly along each segment.
    Varying,
};

// The values of one attribute of the control points: `values[e]` for element e of the spread
// (e = 0 for Constant), as read from the variable or, where it is indexed or some values were
// cleaned, from a copy made once. Not copyable: `values` may point into the channel itself.
template <typename T>
struct Channel
{
    Spread spread = Spread::Constant;
    const T* values = &fallback;
    T fallback;
    std::vector<T> owned;

    explicit Channel(const T& defaultValue) : fallback(defaultValue) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
};

// The channels of `curves`: each variable checked (type, interpolation, values or indices enough
// for its spread), widths and opacities cleaned, with the warnings of CurvesAlgo.h in the order
// width, Cs, Os; a variable left out, or absent, gives its default as a Constant channel.
struct Channels
{
    Channel<float> widths{1.0f};
    Channel<Imath::Color3f> colours{Imath::Color3f(1.0f)};
    Channel<float> opacities{1.0f};

    explicit Channels(const VornScene::CurvesPrimitive& curves);
    Channels(const Channels&) = delete;
    Channels& operator=(const Channels&) = delete;
};

} // namespace Detail
} // namespace CurvesAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CURVES_VARIABLES_H
