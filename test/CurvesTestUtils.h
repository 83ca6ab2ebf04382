#ifndef VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H
#define VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H

// What the curves tests share: small curves, the texts of the curves conversion's warnings,
// conversions into owned curve objects, the comparison of two curve objects bit for bit, and of a
// curve object with the segments worked out from the curves by textbook bases. The
// generic helpers come with TestUtils.h, the typed-data makers with MeshTestUtils.h.

#include "MeshTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace CurvesTestUtils
{

// Curves of `counts` vertices with "P" `p`.
inline VornScene::CurvesPrimitivePtr makeCurves(std::vector<int> counts,
                                                const Vorn::CubicBasisf& basis,
                                                std::vector<Imath::V3f> p, bool periodic = false)
{
    return new VornScene::CurvesPrimitive(MeshTestUtils::ints(std::move(counts)), basis, periodic,
                                          MeshTestUtils::v3fs(std::move(p)));
}

// `count` points along a wave, distinct and not evenly spaced, so that no window is degenerate.
inline std::vector<Imath::V3f> wave(size_t count)
{
    std::vector<Imath::V3f> result;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = float(i);
        result.emplace_back(x, 0.5f * float(i % 3) - 0.25f * x, 0.1f * x * x);
    }
    return result;
}

// A class derived from the curves primitive, which is converted as its base but is a type of its
// own.
class DerivedCurves : public VornScene::CurvesPrimitive
{
public:
    VORN_DECLARE_OBJECT(DerivedCurves, VornScene::CurvesPrimitive, 990004);

    explicit DerivedCurves(const VornScene::CurvesPrimitive& curves)
        : VornScene::CurvesPrimitive(curves)
    {
    }

protected:
    ~DerivedCurves() override = default;

    Vorn::ObjectPtr doCopy() const override { return new DerivedCurves(*this); }
};

// The line of one curves conversion warning, as CapturedMessages::lines() gives it.
inline std::string curvesWarning(const std::string& text)
{
    return "WARNING : ToAppleseedCurvesConverter::doConversion : " + text;
}

// The curve object of `curves`, owned.
inline foundation::auto_release_ptr<renderer::CurveObject>
convertCurves(const VornScene::CurvesPrimitive* curves)
{
    return foundation::auto_release_ptr<renderer::CurveObject>(
        VornAppleseed::CurvesAlgo::convert(curves));
}

// The bits of every value of a stored segment, control point by control point: point, width,
// opacity, colour.
template <typename Curve>
std::vector<std::uint32_t> bitsOf(const Curve& curve)
{
    std::vector<std::uint32_t> bits;
    const auto add = [&bits](const float value)
    {
        std::uint32_t b;
        std::memcpy(&b, &value, sizeof b);
        bits.push_back(b);
    };
    for (size_t i = 0; i < curve.get_control_point_count(); ++i)
    {
        for (size_t c = 0; c < 3; ++c)
            add(curve.get_control_point(i)[c]);
        add(curve.get_width(i));
        add(curve.get_opacity(i));
        add(curve.get_color(i).r);
        add(curve.get_color(i).g);
        add(curve.get_color(i).b);
    }
    return bits;
}

// Every value of two curve objects, bit for bit: basis, segments of both kinds, in order.
inline void expectIdenticalCurveObjects(const renderer::CurveObject& a,
                                        const renderer::CurveObject& b)
{
    EXPECT_EQ(a.get_basis(), b.get_basis());
    ASSERT_EQ(a.get_curve1_count(), b.get_curve1_count());
    ASSERT_EQ(a.get_curve3_count(), b.get_curve3_count());
    for (size_t i = 0; i < a.get_curve1_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_curve1(i)), bitsOf(b.get_curve1(i))) << "curve-1 segment " << i;
    }
    for (size_t i = 0; i < a.get_curve3_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_curve3(i)), bitsOf(b.get_curve3(i))) << "curve-3 segment " << i;
    }
}

// The values at the control points of the curves, one per vertex: what a window of a segment
// takes at each of its vertices.
struct VertexValues
{
    const std::vector<Imath::V3f>& p;
    const std::vector<float>& widths;
    const std::vector<float>& opacities;
    const std::vector<Imath::Color3f>& colours;
};

// The textbook change of a window of four control points into the Bezier form of the same cubic:
// row i holds the weights of the window's points in Bezier point i. B-spline: the Bezier points
// are a sixth of the way in from the window's points, (p0 + 4 p1 + p2) / 6 and so on; Catmull-Rom:
// the segment runs from p1 to p2 with the tangents (p2 - p0) / 2 and (p3 - p1) / 2, so the inner
// points stand a sixth of those away.
inline const double BSplineToBezier[4][4] = {{1.0 / 6, 4.0 / 6, 1.0 / 6, 0},
                                             {0, 4.0 / 6, 2.0 / 6, 0},
                                             {0, 2.0 / 6, 4.0 / 6, 0},
                                             {0, 1.0 / 6, 4.0 / 6, 1.0 / 6}};
inline const double CatmullRomToBezier[4][4] = {
    {0, 1, 0, 0}, {-1.0 / 6, 1, 1.0 / 6, 0}, {0, 1.0 / 6, 1, -1.0 / 6}, {0, 0, 1, 0}};

// Expects every stored segment of `object` to be its window worked out by hand: the toolkit's
// segment k of a curve of n vertices takes the vertices k * step + i (taken modulo n when
// periodic), i = 0, 1 for the linear basis and 0 to 3 for the cubic ones; linear and Bezier
// windows are stored as they are, bit for bit, B-spline and Catmull-Rom ones in their textbook
// Bezier form, within what appleseed's matrices, written to five decimals, let through.
inline void expectTextbookSegments(const renderer::CurveObject& object,
                                   const Vorn::CubicBasisf& basis, bool periodic,
                                   const std::vector<int>& counts, const VertexValues& values)
{
    const bool linear = basis == Vorn::CubicBasisf::linear();
    const double(*toBezier)[4] = basis == Vorn::CubicBasisf::bSpline()      ? BSplineToBezier
                                 : basis == Vorn::CubicBasisf::catmullRom() ? CatmullRomToBezier
                                                                            : nullptr;
    const size_t step = linear ? 1 : basis.step;
    const size_t points = linear ? 2 : 4;
    const auto segmentsOf = [&](size_t n)
    { return linear ? (periodic ? n : n - 1) : (periodic ? n / step : (n - 4) / step + 1); };
    size_t total = 0;
    for (const int count : counts)
    {
        total += segmentsOf(size_t(count));
    }
    ASSERT_EQ(linear ? object.get_curve1_count() : object.get_curve3_count(), total);
    size_t segment = 0;
    size_t first = 0;
    for (const int count : counts)
    {
        const size_t n = size_t(count);
        for (size_t k = 0; k < segmentsOf(n); ++k, ++segment)
        {
            // The window's eight channels at each of its points: position, width, opacity, colour.
            double window[4][8] = {};
            for (size_t i = 0; i < points; ++i)
            {
                const size_t v = first + (k * step + i) % n;
                const double channels[8] = {values.p[v].x,       values.p[v].y,
                                            values.p[v].z,       values.widths[v],
                                            values.opacities[v], values.colours[v].x,
                                            values.colours[v].y, values.colours[v].z};
                std::copy(channels, channels + 8, window[i]);
            }
            for (size_t i = 0; i < points; ++i)
            {
                const auto channelOf = [i](const auto& curve, size_t channel) -> float
                {
                    return channel < 3    ? curve.get_control_point(i)[channel]
                           : channel == 3 ? curve.get_width(i)
                           : channel == 4 ? curve.get_opacity(i)
                                          : curve.get_color(i)[channel - 5];
                };
                const auto stored = [&](size_t channel)
                {
                    return linear ? channelOf(object.get_curve1(segment), channel)
                                  : channelOf(object.get_curve3(segment), channel);
                };
                for (size_t channel = 0; channel < 8; ++channel)
                {
                    if (!toBezier)
                    {
                        EXPECT_EQ(stored(channel), float(window[i][channel]))
                            << "segment " << segment << " point " << i << " channel " << channel;
                        continue;
                    }
                    double expected = 0;
                    double scale = 0;
                    for (size_t j = 0; j < 4; ++j)
                    {
                        expected += toBezier[i][j] * window[j][channel];
                        scale += std::fabs(window[j][channel]);
                    }
                    EXPECT_NEAR(stored(channel), expected, 5e-5 * scale + 1e-6)
                        << "segment " << segment << " point " << i << " channel " << channel;
                }
            }
        }
        first += n;
    }
}

} // namespace CurvesTestUtils

#endif // VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H
