#ifndef VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H
#define VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H

// What the curves tests share: small curves, the texts of the curves conversion's warnings,
// conversions into owned curve objects, and the comparison of two curve objects bit for bit. The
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

#include <gtest/gtest.h>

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

} // namespace CurvesTestUtils

#endif // VORNAPPLESEED_TEST_CURVES_TEST_UTILS_H
