// Tests of CurvesAlgo: the segments of every basis against textbook bases and appleseed's own
// reading of strands,
// the stored Bezier form against the toolkit's evaluation of the curves, the runs of Varying
// values, the variables' warnings and clean-ups, and the refusals.

#include "CurvesBaseline.h"
#include "CurvesTestUtils.h"
#include "MeshTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/CurvesAlgo.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/TypedData.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace CurvesTestUtils;
using namespace TestUtils;

using foundation::CurveBasis;
using MeshTestUtils::floats;
using MeshTestUtils::ints;
using MeshTestUtils::setVariable;
using MeshTestUtils::v3fs;
using Vorn::CubicBasisf;
using VornScene::CurvesPrimitive;
using VornScene::CurvesPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// Both go into the width, opacity and colour rows of VariableCases. The conversion stores a
// not-a-number or infinite width as 0 and a not-a-number opacity as 0, but passes such colours on
// untouched.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

Vorn::Color3fVectorDataPtr colours(std::vector<Imath::Color3f> values)
{
    return new Vorn::Color3fVectorData(std::move(values));
}

// The chain of comparisons ends in an unconditional CatmullRom, so a basis that equals none of the
// first three comes out as Catmull-Rom too. Callers must pass one of the four standard bases.
CurveBasis appleseedBasis(const CubicBasisf& basis)
{
    return basis == CubicBasisf::linear()    ? CurveBasis::Linear
           : basis == CubicBasisf::bezier()  ? CurveBasis::Bezier
           : basis == CubicBasisf::bSpline() ? CurveBasis::BSpline
                                             : CurveBasis::CatmullRom;
}

// The vertices of curve `first`..`first + n` as appleseed's reader needs them for a periodic
// curve: the first vertices again after the last, as many as close the last segment (one for the
// linear and Bezier bases, three for B-spline and Catmull-Rom).
std::vector<size_t> unrolled(size_t first, size_t n, const CubicBasisf& basis, bool periodic)
{
    // The result holds vertex numbers rather than points, so one list can pick positions, widths,
    // opacities and colours alike. A periodic B-spline curve with first = 3 and n = 4 gives 3, 4,
    // 5, 6, 3, 4, 5: seven points, and so four windows of four at a step of 1, one for each
    // vertex.
    std::vector<size_t> result;
    for (size_t i = 0; i < n; ++i)
        result.push_back(first + i);
    const bool closesWithOne = basis == CubicBasisf::linear() || basis == CubicBasisf::bezier();
    // The repeated vertices are counted from `first` without a modulo, so a periodic curve needs
    // at least as many vertices as it repeats. With fewer than three on a B-spline, first + i
    // would run into the next curve. The shortest periodic cubic rows have exactly three.
    for (size_t i = 0; periodic && i < (closesWithOne ? 1u : 3u); ++i)
        result.push_back(first + i);
    return result;
}

// --- Segments against appleseed's reader ----------------------------------------------------

// How a row spreads a variable's values.
enum class Given
{
    Absent,
    Constant,
    Uniform,
    Vertex,
    // Vertex values read through an index array into fewer values.
    IndexedVertex,
    // The function give() hands out one Varying value per vertex, which holds for linear curves
    // only, so just the linear rows use this. Varying values on cubic curves, where segment ends
    // and vertices differ in number, are tested by CurvesAlgoVarying.
    Varying,
};

struct ReaderCase
{
    const char* name;
    // A function rather than a basis, called when the test runs, so that initialising the table at
    // namespace scope reads no basis object.
    const CubicBasisf& (*basis)();
    bool periodic;
    std::vector<int> counts;
    Given widths, colours, opacities;
};

class CurvesAlgoReader : public testing::TestWithParam<ReaderCase>
{
};

// The value of element e of a variable (e a constant, curve, vertex or segment-end number), and
// the `k` distinct values that stand behind an indexed variable.
float widthOf(size_t e)
{
    // Widths run from 0.05 to 0.11 with a period of 7, opacities from 0.2 to 0.9 with a period of
    // 8, and colours repeat after 20. All are in the ranges that the conversion stores unchanged,
    // which the test needs as it expects no messages. The differing periods make a value taken
    // from the wrong vertex or variable likely to show.
    return 0.05f + 0.01f * float(e % 7);
}

float opacityOf(size_t e)
{
    return 0.2f + 0.1f * float(e % 8);
}

Imath::Color3f colourOf(size_t e)
{
    return Imath::Color3f(0.1f * float(e % 10), 0.5f, 1.0f - 0.05f * float(e % 20));
}

// Sets `name` on `curves` as `given` says, from `valueOf`; returns, for each vertex, the value of
// its control point (the default where the variable is absent).
template <typename T, typename Data>
std::vector<T> give(CurvesPrimitive& curves, const char* name, Given given, T (*valueOf)(size_t),
                    const T& fallback)
{
    // The work is done in two passes that must agree: the loop over the vertices works out what
    // each control point should read, and the second switch builds the variable's own data, with
    // one value, one per curve, one per vertex, or three behind an index array. The test gives the
    // first to the baseline and the second to the conversion.
    const size_t vertices = curves.variableSize(PrimitiveVariable::Vertex);
    const std::vector<int>& counts = curves.verticesPerCurve()->readable();
    std::vector<T> perVertex;
    std::vector<T> values;
    Vorn::IntVectorDataPtr indices;
    PrimitiveVariable::Interpolation interpolation = PrimitiveVariable::Vertex;
    // `curve` and `left` follow which curve vertex v belongs to, `left` being the vertices still
    // to come in it. With counts {4, 6}, v = 0 to 3 use up the first curve, and at v = 4 `left` is
    // 0, so the walk moves to curve 1 with 6 left. An empty list of counts starts at 0 and has no
    // vertices to loop over.
    size_t curve = 0, left = counts.empty() ? 0 : size_t(counts[0]);
    for (size_t v = 0; v < vertices; ++v, --left)
    {
        // A loop and not a single step, so that curves of no vertices are passed over. It relies
        // on the counts adding up to `vertices`; otherwise ++curve would run past the end of
        // `counts`.
        while (left == 0)
            left = size_t(counts[++curve]);
        switch (given)
        {
        case Given::Absent:
            perVertex.push_back(fallback);
            break;
        case Given::Constant:
            perVertex.push_back(valueOf(0));
            break;
        case Given::Uniform:
            perVertex.push_back(valueOf(curve));
            break;
        case Given::Vertex:
        case Given::Varying:
        case Given::IndexedVertex:
            // The v % 3 must match the index array built in the second switch: vertex 4 reads
            // value 1 in both.
            perVertex.push_back(valueOf(given == Given::IndexedVertex ? v % 3 : v));
            break;
        }
    }
    switch (given)
    {
    // Returns before setVariable, so the curves have no variable of this name and the conversion
    // has to supply the default that `fallback` stands for.
    case Given::Absent:
        return perVertex;
    case Given::Constant:
        interpolation = PrimitiveVariable::Constant;
        values = {valueOf(0)};
        break;
    case Given::Uniform:
        interpolation = PrimitiveVariable::Uniform;
        for (size_t c = 0; c < counts.size(); ++c)
            values.push_back(valueOf(c));
        break;
    case Given::Vertex:
    case Given::Varying:
        // On linear curves a segment end is a vertex.
        interpolation =
            given == Given::Vertex ? PrimitiveVariable::Vertex : PrimitiveVariable::Varying;
        // The counts match on periodic curves as well: a closed linear curve of 3 vertices has 3
        // segments and 3 distinct ends, as its last segment ends on the first vertex.
        values = perVertex;
        break;
    case Given::IndexedVertex:
    {
        values = {valueOf(0), valueOf(1), valueOf(2)};
        std::vector<int> positions;
        for (size_t v = 0; v < vertices; ++v)
            positions.push_back(int(v % 3));
        indices = ints(positions);
        break;
    }
    }
    // `indices` is still null here except for IndexedVertex, so the other kinds are read directly,
    // value by value.
    setVariable(&curves, name, interpolation, new Data(values), indices);
    return perVertex;
}

// Most rows have several curves of different lengths, so that an offset carried wrongly from one
// curve to the next shows up. The lengths include the shortest that make a segment: 2 for open
// linear curves, 4 for open cubic ones, 3 for periodic ones. The last row has no curves at all and
// expects an object without segments and without messages.
const ReaderCase ReaderCases[] = {
    {"Linear", &CubicBasisf::linear, false, {2, 5}, Given::Vertex, Given::Vertex, Given::Vertex},
    {"LinearPeriodic",
     &CubicBasisf::linear,
     true,
     {3, 4},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"LinearVarying",
     &CubicBasisf::linear,
     false,
     {3, 4},
     Given::Varying,
     Given::Varying,
     Given::Varying},
    {"LinearPeriodicVarying",
     &CubicBasisf::linear,
     true,
     {3, 5},
     Given::Varying,
     Given::Varying,
     Given::Varying},
    {"Bezier",
     &CubicBasisf::bezier,
     false,
     {4, 7, 10},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"BezierPeriodic",
     &CubicBasisf::bezier,
     true,
     {3, 6},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"BSpline",
     &CubicBasisf::bSpline,
     false,
     {4, 5, 9},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"BSplinePeriodic",
     &CubicBasisf::bSpline,
     true,
     {3, 5},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"CatmullRom",
     &CubicBasisf::catmullRom,
     false,
     {4, 6},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"CatmullRomPeriodic",
     &CubicBasisf::catmullRom,
     true,
     {4, 3},
     Given::Vertex,
     Given::Vertex,
     Given::Vertex},
    {"BSplineConstant",
     &CubicBasisf::bSpline,
     false,
     {4, 6},
     Given::Constant,
     Given::Constant,
     Given::Constant},
    {"CatmullRomUniform",
     &CubicBasisf::catmullRom,
     false,
     {4, 6, 5},
     Given::Constant,
     Given::Uniform,
     Given::Uniform},
    {"BezierDefaults",
     &CubicBasisf::bezier,
     false,
     {4, 7},
     Given::Absent,
     Given::Absent,
     Given::Absent},
    {"BSplineIndexed",
     &CubicBasisf::bSpline,
     true,
     {5, 4},
     Given::IndexedVertex,
     Given::IndexedVertex,
     Given::IndexedVertex},
    {"LinearMixed",
     &CubicBasisf::linear,
     false,
     {2, 3, 4},
     Given::Constant,
     Given::Uniform,
     Given::IndexedVertex},
    {"NoCurves", &CubicBasisf::bSpline, false, {}, Given::Absent, Given::Absent, Given::Absent},
};

} // namespace

// Converts each row's curves and checks the outcome twice: against textbook segments worked out
// from the curves as given, and against an object that CurvesBaseline makes from explicit strands.
// As the strands have no notion of periodic curves or interpolation, both are resolved here first:
// give() spreads the values over the vertices and unrolled() repeats the closing ones.
TEST_P(CurvesAlgoReader, SegmentsAreThoseOfAppleseedsReader)
{
    const ReaderCase& c = GetParam();
    const CubicBasisf& basis = c.basis();
    size_t total = 0;
    for (const int count : c.counts)
        total += size_t(count);
    const std::vector<Imath::V3f> p = wave(total);
    const CurvesPrimitivePtr curves = makeCurves(c.counts, basis, p, c.periodic);
    const std::vector<float> widths =
        give<float, Vorn::FloatVectorData>(*curves, "width", c.widths, widthOf, 1.0f);
    const std::vector<Imath::Color3f> colourValues = give<Imath::Color3f, Vorn::Color3fVectorData>(
        *curves, "Cs", c.colours, colourOf, Imath::Color3f(1.0f));
    const std::vector<float> opacities =
        give<float, Vorn::FloatVectorData>(*curves, "Os", c.opacities, opacityOf, 1.0f);

    // The strands as appleseed's reader takes them: a value of every kind per point, periodic
    // curves unrolled.
    std::vector<int> counts;
    std::vector<Imath::V3f> strandP;
    std::vector<float> strandWidths, strandOpacities;
    std::vector<Imath::Color3f> strandColours;
    size_t first = 0;
    for (const int count : c.counts)
    {
        const std::vector<size_t> vertices = unrolled(first, size_t(count), basis, c.periodic);
        // The count is that of the unrolled strand: a periodic B-spline curve of 5 vertices is
        // passed on as 8 points, which cut into 5 windows.
        counts.push_back(int(vertices.size()));
        for (const size_t v : vertices)
        {
            strandP.push_back(p[v]);
            strandWidths.push_back(widths[v]);
            strandOpacities.push_back(opacities[v]);
            strandColours.push_back(colourValues[v]);
        }
        // Moves on by the curve's own count and not by the unrolled one, since `first` indexes the
        // original arrays, which hold no repeated vertices.
        first += size_t(count);
    }
    const foundation::auto_release_ptr<renderer::CurveObject> expected(
        CurvesBaseline::convert({appleseedBasis(basis), counts, strandP.data(), strandWidths.data(),
                                 strandOpacities.data(), strandColours.data()}));

    // Set up only after the baseline object has been built, so that the check for no messages is
    // about the conversion alone.
    const CapturedMessages messages;
    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    EXPECT_TRUE(messages.lines().empty());
    EXPECT_STREQ(converted->get_name(), "curves");
    EXPECT_STREQ(converted->get_model(), "curve_object");
    EXPECT_TRUE(converted->get_parameters().strings().empty());
    // The expected total comes from the primitive itself: open B-spline curves of 4, 5 and 9
    // vertices have 1, 2 and 6 segments, so 9 in all. For the row without curves the sum stays 0.
    size_t segments = 0;
    for (size_t curve = 0; curve < curves->numCurves(); ++curve)
        segments += curves->numSegments(curve);
    EXPECT_EQ(converted->get_curve_count(), segments);
    // This check gets the vertices once each with the periodic flag, while the next compares with
    // the object made from unrolled strands. A mistake in unrolled() would therefore fail the
    // second check but not the first.
    expectTextbookSegments(*converted, basis, c.periodic, c.counts,
                           {p, widths, opacities, colourValues});
    expectIdenticalCurveObjects(*converted, *expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoReader, testing::ValuesIn(ReaderCases), CaseName());

// --- The stored Bezier form against the toolkit's evaluation ----------------------------------

namespace
{

struct EvaluationCase
{
    const char* name;
    const CubicBasisf& (*basis)();
    bool periodic;
    // The vertices of the row's single curve. They must fill whole segments for the Bezier basis:
    // 7 open ones make (7 - 1) / 3 = 2 segments, and 6 periodic ones make 6 / 3 = 2.
    int vertices;
};

class CurvesAlgoEvaluation : public testing::TestWithParam<EvaluationCase>
{
};

const EvaluationCase EvaluationCases[] = {
    {"BSpline", &CubicBasisf::bSpline, false, 7},
    {"BSplinePeriodic", &CubicBasisf::bSpline, true, 5},
    {"CatmullRom", &CubicBasisf::catmullRom, false, 7},
    {"CatmullRomPeriodic", &CubicBasisf::catmullRom, true, 5},
    {"Bezier", &CubicBasisf::bezier, false, 7},
    {"BezierPeriodic", &CubicBasisf::bezier, true, 6},
    {"Linear", &CubicBasisf::linear, false, 4},
    {"LinearPeriodic", &CubicBasisf::linear, true, 4},
};

// The eight channels of a control point or an evaluation: point, width, opacity, colour.
struct Channels
{
    // Kept as a flat array so that the test can run the same basis evaluation and comparison over
    // every channel by its number. The order must be the same in channelsOf() and evaluated(), as
    // channel i of one is compared with channel i of the other.
    float values[8];
};

Channels channelsOf(const Imath::V3f& p, float width, float opacity, const Imath::Color3f& c)
{
    return {{p.x, p.y, p.z, width, opacity, c.x, c.y, c.z}};
}

template <typename Curve>
Channels evaluated(const Curve& curve, float t)
{
    const auto point = curve.evaluate_point(t);
    const auto colour = curve.evaluate_color(t);
    return {{point.x, point.y, point.z, curve.evaluate_width(t), curve.evaluate_opacity(t),
             colour.r, colour.g, colour.b}};
}

} // namespace

// Evaluates each stored segment with appleseed's own functions and compares it with the toolkit's
// basis applied to the original vertices. As appleseed stores cubic segments in Bezier form, equal
// curves here mean that the change of basis kept the shape, whatever the stored control points
// are.
TEST_P(CurvesAlgoEvaluation, StoredSegmentsEvaluateAsTheToolkitsBasis)
{
    const EvaluationCase& c = GetParam();
    const CubicBasisf& basis = c.basis();
    const size_t n = size_t(c.vertices);
    std::vector<Imath::V3f> p = wave(n);
    std::vector<float> widths, opacities;
    std::vector<Imath::Color3f> colourValues;
    for (size_t v = 0; v < n; ++v)
    {
        // Widths cycle through 0.3, 0.5 and 0.7, and opacities fall from 0.9 to 0.3 over the 7
        // vertices of the longest rows. They have to stay within the ranges that the conversion
        // leaves alone, since the expected values are computed from these very numbers. A row of
        // more than 10 vertices would bring opacities below 0.
        widths.push_back(0.3f + 0.2f * float(v % 3));
        opacities.push_back(0.9f - 0.1f * float(v));
        colourValues.emplace_back(0.1f * float(v), 1.0f - 0.1f * float(v), 0.5f);
    }
    const CurvesPrimitivePtr curves = makeCurves({c.vertices}, basis, p, c.periodic);
    setVariable(curves.get(), "width", PrimitiveVariable::Vertex, floats(widths));
    setVariable(curves.get(), "Os", PrimitiveVariable::Vertex, floats(opacities));
    setVariable(curves.get(), "Cs", PrimitiveVariable::Vertex, colours(colourValues));

    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    const bool linear = basis == CubicBasisf::linear();
    const size_t segments = curves->numSegments(0);
    ASSERT_EQ(linear ? converted->get_curve1_count() : converted->get_curve3_count(), segments);
    for (size_t k = 0; k < segments; ++k)
    {
        // The toolkit's window: four vertices from k times the step, modulo n (the linear basis
        // weighs the last two by 0; past the end of an open curve they are zero).
        Channels window[4] = {};
        for (size_t i = 0; i < 4; ++i)
        {
            // Segment 1 of the periodic Bezier curve of 6 vertices starts at 1 * 3, so j runs over
            // 3, 4, 5 and 6, and 6 % 6 brings the last point back to vertex 0. In the last segment
            // of the open linear curve of 4 vertices, j runs over 2, 3, 4 and 5, and the last two
            // entries keep their zeros.
            const size_t j = k * basis.step + i;
            if (j < n || c.periodic)
                window[i] =
                    channelsOf(p[j % n], widths[j % n], opacities[j % n], colourValues[j % n]);
        }
        for (const float t : {0.0f, 0.5f, 1.0f})
        {
            // Curve1 and Curve3 segments are of different types, so each branch turns its segment
            // into Channels before the conditional brings them together.
            const Channels stored = linear ? evaluated(converted->get_curve1(k), t)
                                           : evaluated(converted->get_curve3(k), t);
            for (size_t channel = 0; channel < 8; ++channel)
            {
                const float expected =
                    basis(t, window[0].values[channel], window[1].values[channel],
                          window[2].values[channel], window[3].values[channel]);
                // appleseed's matrices hold five decimals.
                EXPECT_NEAR(stored.values[channel], expected, 1e-4f * (1 + std::fabs(expected)))
                    << "segment " << k << " t " << t << " channel " << channel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoEvaluation, testing::ValuesIn(EvaluationCases),
                         CaseName());

// --- Varying values along cubic segments --------------------------------------------------------

namespace
{

// There is no linear row: on linear curves the segment ends are the vertices, which the reader
// cases already cover.
struct VaryingCase
{
    const char* name;
    const CubicBasisf& (*basis)();
    bool periodic;
    int vertices;
};

class CurvesAlgoVarying : public testing::TestWithParam<VaryingCase>
{
};

const VaryingCase VaryingCases[] = {
    {"Bezier", &CubicBasisf::bezier, false, 10},
    {"BSpline", &CubicBasisf::bSpline, false, 7},
    {"BSplinePeriodic", &CubicBasisf::bSpline, true, 5},
    {"CatmullRom", &CubicBasisf::catmullRom, false, 6},
    {"CatmullRomPeriodic", &CubicBasisf::catmullRom, true, 4},
};

} // namespace

// The values at a segment's two ends, a and b, should run straight between them although the
// segment is cubic. For B-spline and Catmull-Rom the window (2a - b, a, b, 2b - a) does this
// because its values are evenly spaced: the B-spline starts at ((2a - b) + 4a + b) / 6 = a and
// ends likewise at b.
TEST_P(CurvesAlgoVarying, ValuesRunLinearlyFromEndToEnd)
{
    const VaryingCase& c = GetParam();
    const CurvesPrimitivePtr curves =
        makeCurves({c.vertices}, c.basis(), wave(size_t(c.vertices)), c.periodic);
    // An open curve has one end more than it has segments, a periodic one as many: 7 open B-spline
    // vertices make 4 segments and 5 ends, 5 periodic ones make 5 segments and 5 ends.
    const size_t ends = curves->variableSize(PrimitiveVariable::Varying);
    // Neighbouring widths within a factor of 2, where the windows need no clamping.
    std::vector<float> widths, opacities;
    std::vector<Imath::Color3f> colourValues;
    for (size_t e = 0; e < ends; ++e)
    {
        // Gives 0.2, 0.3, 0.3, 0.3, 0.4 for five ends. The steepest run is the closing one of the
        // periodic B-spline, from 0.4 back to 0.2, whose outer width 2 * 0.2 - 0.4 just reaches 0.
        // Anything steeper would be clamped and no longer run linearly, which CurvesAlgoClampedRun
        // tests instead.
        widths.push_back(e % 2 ? 0.3f : 0.2f + 0.05f * float(e));
        // Runs from 0 to 1 need the window (-1, 0, 1, 2), so this also requires that outer
        // opacities outside 0 to 1 are not clamped. With the first entry raised to 0, a B-spline
        // would start at (0 + 0 + 1) / 6 instead of 0.
        opacities.push_back(e % 2 ? 1.0f : 0.0f);
        // The blue values are 0 or below on purpose: colours take no clamping, whether given or
        // extended beyond a segment's ends.
        colourValues.emplace_back(0.25f * float(e), 1.0f, -0.5f * float(e));
    }
    setVariable(curves.get(), "width", PrimitiveVariable::Varying, floats(widths));
    setVariable(curves.get(), "Os", PrimitiveVariable::Varying, floats(opacities));
    setVariable(curves.get(), "Cs", PrimitiveVariable::Varying, colours(colourValues));

    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    const size_t segments = curves->numSegments(0);
    ASSERT_EQ(converted->get_curve3_count(), segments);
    for (size_t k = 0; k < segments; ++k)
    {
        // The modulo matters only for periodic curves, whose last segment ends on the first value:
        // with 5 ends, segment 4 runs from value 4 to value 0. On open curves k + 1 stays below
        // `ends`.
        const size_t a = k, b = (k + 1) % ends;
        const renderer::Curve3Type& segment = converted->get_curve3(k);
        // The inner values of t are what tell a straight run from a cubic that merely meets the
        // right values at its ends.
        for (const float t : {0.0f, 0.25f, 0.5f, 1.0f})
        {
            // appleseed's matrices hold five decimals, and the windows reach 2b - a.
            const auto expectAlong = [&](float stored, float from, float to, const char* what)
            {
                // The tolerance grows with both ends rather than with the expected value, because
                // a run between values of opposite sign passes near 0 while the rounding still
                // follows the size of the window's entries.
                EXPECT_NEAR(stored, from + (to - from) * t,
                            2e-4f * (1 + std::fabs(from) + std::fabs(to)))
                    << what << ", segment " << k << " t " << t;
            };
            const auto colour = segment.evaluate_color(t);
            expectAlong(segment.evaluate_width(t), widths[a], widths[b], "width");
            expectAlong(segment.evaluate_opacity(t), opacities[a], opacities[b], "opacity");
            expectAlong(colour.r, colourValues[a].x, colourValues[b].x, "red");
            expectAlong(colour.g, colourValues[a].y, colourValues[b].y, "green");
            expectAlong(colour.b, colourValues[a].z, colourValues[b].z, "blue");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoVarying, testing::ValuesIn(VaryingCases), CaseName());

namespace
{

// A segment's Varying widths, `thin` to `thick`, more than twice the other: the window's outer
// widths would be negative, and are pushed as 0.
struct ClampedRunCase
{
    const char* name;
    const CubicBasisf& (*basis)();
    // The stored widths at t = 0 and 1.
    float start, end;
};

class CurvesAlgoClampedRun : public testing::TestWithParam<ClampedRunCase>
{
};

// Windows (0, 0.1, 1, 1.9) and (1.9, 1, 0.1, 0) of the runs 0.1 to 1 and back.
const ClampedRunCase ClampedRunCases[] = {
    // A B-spline starts at (c0 + 4 c1 + c2) / 6, which the clamped c0 raises from 0.1 to 1.4 / 6.
    {"BSpline", &CubicBasisf::bSpline, 1.4f / 6, 1.0f},
    {"CatmullRom", &CubicBasisf::catmullRom, 0.1f, 1.0f},
};

} // namespace

// Five vertices make two windows and three segment ends, hence the three widths: up from 0.1 to 1
// and back down. The unclamped outer width would be 2 * 0.1 - 1 = -0.8. Clamping it to 0 keeps the
// width from being negative when pushed, at the cost that a B-spline no longer starts exactly at
// 0.1.
TEST_P(CurvesAlgoClampedRun, WindowsOfSteepRunsKeepTheirWidthsPushable)
{
    const ClampedRunCase& c = GetParam();
    const CurvesPrimitivePtr curves = makeCurves({5}, c.basis(), wave(5));
    setVariable(curves.get(), "width", PrimitiveVariable::Varying, floats({0.1f, 1.0f, 0.1f}));

    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    ASSERT_EQ(converted->get_curve3_count(), 2u);
    const renderer::Curve3Type& rising = converted->get_curve3(0);
    const renderer::Curve3Type& falling = converted->get_curve3(1);
    EXPECT_NEAR(rising.evaluate_width(0), c.start, 1e-4f);
    EXPECT_NEAR(rising.evaluate_width(1), c.end, 1e-4f);
    // The second window is the first in reverse, so its start and end widths are those of the row
    // swapped.
    EXPECT_NEAR(falling.evaluate_width(0), c.end, 1e-4f);
    EXPECT_NEAR(falling.evaluate_width(1), c.start, 1e-4f);
    for (size_t i = 0; i < 4; ++i)
    {
        // Looks at the stored Bezier widths and not at evaluated ones. The small allowance below 0
        // is for the rounding of the matrices, which can leave a trace even from windows without
        // negative widths.
        EXPECT_GE(rising.get_width(i), -1e-5f) << "control point " << i;
        EXPECT_GE(falling.get_width(i), -1e-5f) << "control point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoClampedRun, testing::ValuesIn(ClampedRunCases),
                         CaseName());

// A run from 1 to 3e38 makes the window (2a - b, a, b, 2b - a) = (-3e38, 1, 3e38, 6e38), whose
// last width is beyond the floats: pushed as the largest float, it stores finite Bezier widths
// and a box that holds the segment; pushed as infinity, it would store infinite and
// not-a-number widths.
TEST(CurvesAlgo, WindowsOfHugeRunsKeepTheirWidthsFinite)
{
    // Four vertices of an open B-spline make one segment, so two Varying values are needed. The
    // larger, 3e38, is itself still a finite float; only the extrapolation 2 * 3e38 - 1 passes the
    // largest one, about 3.4e38. The other outer width, 2 - 3e38, is negative and becomes 0.
    const CurvesPrimitivePtr curves = makeCurves({4}, CubicBasisf::bSpline(), wave(4));
    setVariable(curves.get(), "width", PrimitiveVariable::Varying, floats({1.0f, 3e38f}));

    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    ASSERT_EQ(converted->get_curve3_count(), 1u);
    const renderer::Curve3Type& segment = converted->get_curve3(0);
    // The textbook Bezier widths of the window (0, 1, 3e38, largest float).
    const double window[4] = {0, 1, 3e38, std::numeric_limits<float>::max()};
    for (size_t i = 0; i < 4; ++i)
    {
        // Summed in double because weighted sums of such widths may pass the range of float on the
        // way. The results do fit a float again: about 5e37, 1e38, 2e38 and 2.6e38.
        double expected = 0;
        for (size_t j = 0; j < 4; ++j)
        {
            expected += BSplineToBezier[i][j] * window[j];
        }
        EXPECT_TRUE(std::isfinite(segment.get_width(i))) << "control point " << i;
        EXPECT_NEAR(segment.get_width(i), expected, 1e-4 * expected + 1e-4)
            << "control point " << i;
    }
    const renderer::GAABB3 box = converted->compute_local_bbox();
    for (size_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_TRUE(std::isfinite(box.min[axis]) && std::isfinite(box.max[axis])) << axis;
        // The order is checked as well as finiteness, since a box with min above max would be
        // empty and could not hold the segment.
        EXPECT_LE(box.min[axis], box.max[axis]) << axis;
    }
}

// What appleseed's change of basis makes of pushed widths of 0 or more is its own math, which
// the header describes: a Catmull-Rom window of widths (1, 0, 0, 0) stores a Bezier width of
// -1/6, and a B-spline one leaves a trace of the matrices' five decimals.
TEST(CurvesAlgo, ConvertedWindowsStoreAppleseedsBezierWidths)
{
    // Pushes the widths (1, 0, 0, 0) through a single window of the given basis and returns the
    // four Bezier widths stored for it.
    const auto storedWidths = [](const CubicBasisf& basis)
    {
        const CurvesPrimitivePtr curves = makeCurves({4}, basis, wave(4));
        setVariable(curves.get(), "width", PrimitiveVariable::Vertex, floats({1, 0, 0, 0}));
        const foundation::auto_release_ptr<renderer::CurveObject> converted =
            convertCurves(curves.get());
        const renderer::Curve3Type& segment = converted->get_curve3(0);
        // The widths are copied out as values, because the object, and `segment` with it, is
        // released when the lambda returns.
        return std::vector<float>{segment.get_width(0), segment.get_width(1), segment.get_width(2),
                                  segment.get_width(3)};
    };
    const std::vector<float> catmullRom = storedWidths(CubicBasisf::catmullRom());
    // The second Bezier control of a Catmull-Rom window (c0, c1, c2, c3) is c1 + (c2 - c0) / 6,
    // here 0 + (0 - 1) / 6. So a stored width can be negative although none of the pushed ones is.
    EXPECT_NEAR(catmullRom[1], -1.0f / 6, 1e-5f);
    const std::vector<float> bSpline = storedWidths(CubicBasisf::bSpline());
    EXPECT_NEAR(bSpline[0], 1.0f / 6, 1e-4f);
    // In exact arithmetic this control is (2 c1 + c2) / 3 = 0. The two checks pin the trace that
    // rounding leaves: below 0, but by less than 1e-5. Code that reads stored widths can therefore
    // not count on them being 0 or more.
    EXPECT_LT(bSpline[1], 0.0f);
    EXPECT_GT(bSpline[1], -1e-5f);
}

// --- Variables: warnings, clean-ups, defaults ---------------------------------------------------

namespace
{

// Two linear curves of 3 and 2 vertices: 2 curves, 5 vertices, 5 segment ends, 3 segments, pushed
// as (0, 1), (1, 2) and (3, 4) and stored as pushed.
CurvesPrimitivePtr twoLinearCurves()
{
    return makeCurves({3, 2}, CubicBasisf::linear(), wave(5));
}

struct VariableCase
{
    const char* name;
    std::function<void(CurvesPrimitive&)> set;
    // Compared with the captured lines whole and in order, so an empty list requires that the
    // conversion says nothing.
    std::vector<std::string> warnings;
    // The stored widths and opacities of the six control points, and their colours' red.
    std::vector<float> widths;
    std::vector<float> opacities;
    std::vector<float> reds;
};

class CurvesAlgoVariables : public testing::TestWithParam<VariableCase>
{
};

// The default of every variable at all six control points. It must be defined ahead of
// VariableCases, whose initialiser copies it: within a source file such objects are initialised in
// the order of their definitions.
const std::vector<float> Ones = {1, 1, 1, 1, 1, 1};

// Returns a setter that makes its data through `data` each time it runs, so that the table holds
// no data objects. The lambda copies its captures, but `name` stays a plain pointer and has to
// outlive the setter, as string literals do. Empty `indices` mean no index array, so an index
// array of length 0 can't be expressed this way.
std::function<void(CurvesPrimitive&)> with(const char* name,
                                           PrimitiveVariable::Interpolation interpolation,
                                           std::function<Vorn::DataPtr()> data,
                                           std::vector<int> indices = {})
{
    return [=](CurvesPrimitive& curves) {
        setVariable(&curves, name, interpolation, data(),
                    indices.empty() ? nullptr : ints(indices));
    };
}

std::function<Vorn::DataPtr()> floatValues(std::vector<float> values)
{
    return [=] { return Vorn::DataPtr(floats(values)); };
}

std::function<Vorn::DataPtr()> redValues(std::vector<float> values)
{
    return [=]
    {
        std::vector<Imath::Color3f> result;
        for (const float red : values)
            result.emplace_back(red, 0, 0);
        return Vorn::DataPtr(colours(result));
    };
}

// Each row lists six control values in the order of vertices 0, 1, 1, 2, 3, 4, so vertex 1, inside
// the first curve, shows up twice; per curve, the first four belong to curve 0 and the last two to
// curve 1. A variable with values out of range is kept and mended one value at a time, whereas one
// of the wrong type, interpolation, size or index is dropped whole and its default of 1 used. Of
// several bad indices only the first is named.
const VariableCase VariableCases[] = {
    {"AbsentVariablesTakeDefaults", [](CurvesPrimitive&) {}, {}, Ones, Ones, Ones},
    {"VertexValues",
     [](CurvesPrimitive& curves)
     {
         // The setter is built and applied at once here, which lets one row set several variables.
         with("width", PrimitiveVariable::Vertex, floatValues({1, 2, 3, 4, 5}))(curves);
         with("Os", PrimitiveVariable::Vertex, floatValues({0, 0.25f, 0.5f, 0.75f, 1}))(curves);
         with("Cs", PrimitiveVariable::Vertex, redValues({5, 4, 3, 2, 1}))(curves);
     },
     {},
     {1, 2, 2, 3, 4, 5},
     {0, 0.25f, 0.25f, 0.5f, 0.75f, 1},
     {5, 4, 4, 3, 2, 1}},
    {"UniformValuesPerCurve",
     [](CurvesPrimitive& curves)
     {
         with("Os", PrimitiveVariable::Uniform, floatValues({0.5f, 0.25f}))(curves);
         with("Cs", PrimitiveVariable::Uniform, redValues({2, 3}))(curves);
     },
     {},
     Ones,
     {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f},
     {2, 2, 2, 2, 3, 3}},
    {"SingleConstantValues",
     [](CurvesPrimitive& curves)
     {
         // A Constant variable may hold its value bare, as here, instead of in a vector of one.
         setVariable(&curves, "width", PrimitiveVariable::Constant, new Vorn::FloatData(0.25f));
         setVariable(&curves, "Os", PrimitiveVariable::Constant, new Vorn::FloatData(0.5f));
         setVariable(&curves, "Cs", PrimitiveVariable::Constant,
                     new Vorn::Color3fData(Imath::Color3f(0.75f, 0, 0)));
     },
     {},
     std::vector<float>(6, 0.25f),
     std::vector<float>(6, 0.5f),
     std::vector<float>(6, 0.75f)},
    {"ExtraValuesAreNotRead",
     with("width", PrimitiveVariable::Vertex, floatValues({1, 2, 3, 4, 5, 6, 7})),
     {},
     {1, 2, 2, 3, 4, 5},
     Ones,
     Ones},
    {"IndexedValuesAreReadThroughTheirIndices",
     [](CurvesPrimitive& curves)
     {
         // Indices 1, 0, 1, 1, 0 into (0.5, 2) give the vertices 2, 0.5, 2, 2, 0.5, and so the six
         // controls 2, 0.5, 0.5, 2, 2, 0.5. For the colours, curve 0 reads value 2, which is 9,
         // and curve 1 reads value 0, which is 7; the 8 is used by no curve.
         with("width", PrimitiveVariable::Vertex, floatValues({0.5f, 2}), {1, 0, 1, 1, 0})(curves);
         with("Cs", PrimitiveVariable::Uniform, redValues({7, 8, 9}), {2, 0})(curves);
     },
     {},
     {2, 0.5f, 0.5f, 2, 2, 0.5f},
     Ones,
     {9, 9, 9, 9, 7, 7}},
    {"WidthsNegativeOrNotFiniteBecomeZero",
     with("width", PrimitiveVariable::Vertex, floatValues({0.5f, -1, NaN, Inf, -0.0f})),
     {curvesWarning("Variable \"width\" has values that are negative or not finite - 3 of 5 "
                    "widths stored as 0.")},
     {0.5f, 0, 0, 0, 0, -0.0f},
     Ones,
     Ones},
    // The count is of the variable's values, not of the control points that read them.
    {"CleanedIndexedWidthsCountValues",
     with("width", PrimitiveVariable::Vertex, floatValues({-1, 2}), {0, 0, 0, 1, 0}),
     {curvesWarning("Variable \"width\" has values that are negative or not finite - 1 of 2 widths "
                    "stored as 0.")},
     {0, 0, 0, 0, 2, 0},
     Ones,
     Ones},
    {"OpacitiesAreClamped",
     with("Os", PrimitiveVariable::Vertex, floatValues({-0.5f, 0.5f, 2, NaN, 1})),
     {curvesWarning("Variable \"Os\" has values that are not within 0 to 1 - 3 of 5 opacities "
                    "clamped to 0 to 1.")},
     Ones,
     {0, 0.5f, 0.5f, 1, 0, 1},
     Ones},
    {"ColoursAreStoredAsGiven",
     with("Cs", PrimitiveVariable::Vertex, redValues({-1, 2, NaN, Inf, 0})),
     {},
     Ones,
     Ones,
     {-1, 2, 2, NaN, Inf, 0}},
    {"WidthOfAnotherType",
     with("width", PrimitiveVariable::Vertex,
          [] {
              // Five values, as many as there are vertices, so that the type is the only thing
              // wrong.
              return Vorn::DataPtr(ints({1, 1, 1, 1, 1}));
          }),
     {curvesWarning("Variable \"width\" has unsupported type \"IntVectorData\" (expected "
                    "FloatVectorData or FloatData).")},
     Ones,
     Ones,
     Ones},
    {"WidthWithoutData",
     with("width", PrimitiveVariable::Vertex, [] { return Vorn::DataPtr(); }),
     {curvesWarning("Variable \"width\" has unsupported type \"null\" (expected FloatVectorData or "
                    "FloatData).")},
     Ones,
     Ones,
     Ones},
    // Points are not colours, though both hold three floats.
    {"ColoursOfPointData",
     with("Cs", PrimitiveVariable::Vertex, [] { return Vorn::DataPtr(v3fs(wave(5))); }),
     {curvesWarning("Variable \"Cs\" has unsupported type \"V3fVectorData\" (expected "
                    "Color3fVectorData or Color3fData).")},
     Ones,
     Ones,
     Ones},
    {"WidthsPerCurveAreNotTaken",
     with("width", PrimitiveVariable::Uniform, floatValues({2, 3})),
     {curvesWarning("Variable \"width\" has unsupported interpolation type - not generating "
                    "widths.")},
     Ones,
     Ones,
     Ones},
    {"FaceVaryingIsNotTaken",
     with("Os", PrimitiveVariable::FaceVarying, floatValues({0, 0, 0, 0, 0})),
     {curvesWarning("Variable \"Os\" has unsupported interpolation type - not generating "
                    "opacities.")},
     Ones,
     Ones,
     Ones},
    {"TooFewValues",
     with("width", PrimitiveVariable::Varying, floatValues({1, 2, 3, 4})),
     {curvesWarning("Variable \"width\" has 4 values where 5 are needed - not generating "
                    "widths.")},
     Ones,
     Ones,
     Ones},
    {"SingleValuePerCurve",
     [](CurvesPrimitive& curves)
     {
         // A bare value counts as one value, which is enough for Constant but not for Uniform with
         // two curves.
         setVariable(&curves, "Cs", PrimitiveVariable::Uniform,
                     new Vorn::Color3fData(Imath::Color3f(0)));
     },
     {curvesWarning("Variable \"Cs\" has 1 values where 2 are needed - not generating colours.")},
     Ones,
     Ones,
     Ones},
    {"NoConstantValue",
     with("Os", PrimitiveVariable::Constant, floatValues({})),
     {curvesWarning("Variable \"Os\" has 0 values where 1 are needed - not generating "
                    "opacities.")},
     Ones,
     Ones,
     Ones},
    {"TooFewIndices",
     with("width", PrimitiveVariable::Vertex, floatValues({1, 2}), {0, 1, 0}),
     {curvesWarning("Variable \"width\" has 3 indices where 5 are needed - not generating "
                    "widths.")},
     Ones,
     Ones,
     Ones},
    {"IndexOutsideTheValues",
     with("Cs", PrimitiveVariable::Vertex, redValues({1, 2}), {0, 1, 2, 0, -1}),
     {curvesWarning("Variable \"Cs\" has index 2 at position 2 outside its 2 values - not "
                    "generating colours.")},
     Ones,
     Ones,
     Ones},
    {"OneWarningEachInTheOrderWidthCsOs",
     [](CurvesPrimitive& curves)
     {
         // The variables are set in the reverse of the order in which the warnings are expected,
         // and each is unusable for a different reason: Os has too few values, Cs the wrong type,
         // and width an interpolation that is not taken.
         with("Os", PrimitiveVariable::Vertex, floatValues({1}))(curves);
         with("Cs", PrimitiveVariable::Uniform, floatValues({1, 1}))(curves);
         with("width", PrimitiveVariable::Invalid, floatValues({1, 1, 1, 1, 1}))(curves);
     },
     {curvesWarning("Variable \"width\" has unsupported interpolation type - not generating "
                    "widths."),
      curvesWarning("Variable \"Cs\" has unsupported type \"FloatVectorData\" (expected "
                    "Color3fVectorData or Color3fData)."),
      curvesWarning("Variable \"Os\" has 1 values where 5 are needed - not generating "
                    "opacities.")},
     Ones,
     Ones,
     Ones},
};

// Flattens the linear segments into two values each, so the three segments of twoLinearCurves()
// give the six values of a row. `get` picks the channel. An object of cubic segments would give an
// empty list.
template <typename Get>
std::vector<float> controlValues(const renderer::CurveObject& object, Get get)
{
    std::vector<float> values;
    for (size_t s = 0; s < object.get_curve1_count(); ++s)
    {
        for (size_t i = 0; i < 2; ++i)
            values.push_back(get(object.get_curve1(s), i));
    }
    return values;
}

// Equal as bits, so that -0 and not-a-number compare.
testing::AssertionResult sameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes have to be compared first, as std::equal with three iterators reads as many
    // elements of `b` as `a` has. Any two not-a-numbers match, even with different bits, while -0
    // and 0 don't, which lets a row require that a width of -0 keeps its sign.
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                           [](float x, float y) {
                                               return std::memcmp(&x, &y, sizeof x) == 0 ||
                                                      (std::isnan(x) && std::isnan(y));
                                           }))
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const float x : a)
        failure << x << " ";
    failure << "where expected ";
    for (const float y : b)
        failure << y << " ";
    return failure;
}

} // namespace

TEST_P(CurvesAlgoVariables, UnusableVariablesAreWarnedAboutAndTakeTheirDefault)
{
    const VariableCase& c = GetParam();
    const CurvesPrimitivePtr curves = twoLinearCurves();
    c.set(*curves);
    // Copied after the row's variables are set and before the conversion, so that the last check
    // shows that the conversion mends values in its own output and not in the caller's curves.
    const Vorn::ObjectPtr before = curves->copy();
    const CapturedMessages messages;

    const foundation::auto_release_ptr<renderer::CurveObject> converted =
        convertCurves(curves.get());

    EXPECT_EQ(messages.lines(), c.warnings);
    // Stops the test if the segment count is off, as the lists compared below would then not line
    // up with the six values of a row.
    ASSERT_EQ(converted->get_curve1_count(), 3u);
    EXPECT_TRUE(sameFloats(controlValues(*converted, [](const renderer::Curve1Type& s, size_t i)
                                         { return s.get_width(i); }),
                           c.widths));
    EXPECT_TRUE(sameFloats(controlValues(*converted, [](const renderer::Curve1Type& s, size_t i)
                                         { return s.get_opacity(i); }),
                           c.opacities));
    EXPECT_TRUE(sameFloats(controlValues(*converted, [](const renderer::Curve1Type& s, size_t i)
                                         { return s.get_color(i).r; }),
                           c.reds));
    EXPECT_TRUE(curves->isEqualTo(before.get())) << "the curves changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoVariables, testing::ValuesIn(VariableCases), CaseName());

// --- Refusals ------------------------------------------------------------------------------

namespace
{

struct RefusalCase
{
    const char* name;
    // Builds the curves when the test runs; the result may be null, which is itself one of the
    // cases.
    std::function<CurvesPrimitivePtr()> curves;
    std::string message;
};

class CurvesAlgoRefusals : public testing::TestWithParam<RefusalCase>
{
};

// Linear curves of 5 vertices, with a width the conversion would warn about had it got that far.
CurvesPrimitivePtr withP(PrimitiveVariable::Interpolation interpolation, Vorn::DataPtr p,
                         Vorn::IntVectorDataPtr indices = nullptr)
{
    // Built without points so that "P" can then be set to something unusable. The counts of 2 and
    // 3 fix the number of vertices at 5, whatever "P" holds. The Uniform width is of an
    // interpolation that widths do not take, which is what would bring the warning.
    const CurvesPrimitivePtr curves =
        new CurvesPrimitive(ints({2, 3}), CubicBasisf::linear(), false);
    setVariable(curves.get(), "P", interpolation, std::move(p), std::move(indices));
    setVariable(curves.get(), "width", PrimitiveVariable::Uniform, floats({1, 1}));
    return curves;
}

// A "P" that is null, of another interpolation or of another type gets the same message as one
// that is absent, while a wrong number of points and an index array have messages of their own.
// The basis rows print step and matrix in full, so their texts depend on how floats are formatted.
const RefusalCase RefusalCases[] = {
    {"Null", [] { return CurvesPrimitivePtr(); }, "Curves primitive is null."},
    {"BasisOfAnotherStep",
     [] { return makeCurves({4}, CubicBasisf(CubicBasisf::bSpline().matrix, 2), wave(4)); },
     "CurvesPrimitive has an unsupported basis: step 2, matrix [-0.166667 0.5 -0.5 0.166667; 0.5 "
     "-1 0.5 0; -0.5 0 0.5 0; 0.166667 0.666667 0.166667 0]."},
    {"BasisOneElementAway",
     []
     {
         // Starts from the standard Catmull-Rom matrix and changes a single element from 1 to 0.5,
         // with the step left at 1. The refusal shows that the whole matrix has to match and that
         // a near miss is not taken for the closest standard basis.
         CubicBasisf basis = CubicBasisf::catmullRom();
         basis.matrix[3][1] = 0.5f;
         return makeCurves({4}, basis, wave(4));
     },
     "CurvesPrimitive has an unsupported basis: step 1, matrix [-0.5 1.5 -1.5 0.5; 1 -2.5 2 -0.5; "
     "-0.5 0 0.5 0; 0 0.5 0 0]."},
    {"NoP", [] { return withP(PrimitiveVariable::Vertex, nullptr); },
     "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"PVarying", [] { return withP(PrimitiveVariable::Varying, v3fs(wave(5))); },
     "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"POfAnotherType",
     [] {
         // Five floats, the right number for the vertices, so that only the type stands in the
         // way.
         return withP(PrimitiveVariable::Vertex, floats({0, 0, 0, 0, 0}));
     },
     "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"TooFewP", [] { return withP(PrimitiveVariable::Vertex, v3fs(wave(4))); },
     "CurvesPrimitive \"P\" primitive variable has 4 values where the curves have 5 vertices."},
    {"IndexedP",
     [] {
         // The indices are valid and would give the five points needed, yet indexed points are
         // refused all the same. The message is about the indices although there are only 2 values
         // for 5 vertices.
         return withP(PrimitiveVariable::Vertex, v3fs(wave(2)), ints({0, 1, 0, 1, 0}));
     },
     MeshTestUtils::IndexedP},
};

} // namespace

TEST_P(CurvesAlgoRefusals, ThrowBeforeAnythingIsCreatedOrWarned)
{
    const RefusalCase& c = GetParam();
    // Built outside the counted call below, so that only what the conversion itself creates is
    // counted.
    const CurvesPrimitivePtr curves = c.curves();
    const CapturedMessages messages;
    std::string message;
    // The inner lambda catches the exception and keeps its text, so that entitiesCreatedBy() can
    // finish its count. A count of 0 shows that the refusal comes before any appleseed entity is
    // made, leaving nothing half built to release.
    const auto created = entitiesCreatedBy(
        [&]
        { message = exceptionText([&] { VornAppleseed::CurvesAlgo::convert(curves.get()); }); });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(created, 0u);
    EXPECT_TRUE(messages.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvesAlgoRefusals, testing::ValuesIn(RefusalCases), CaseName());

// The object must report the basis that the curves came with, even though its B-spline and
// Catmull-Rom segments are stored in Bezier form. Four vertices suit all four bases: they make
// three linear segments or a single cubic one.
TEST(CurvesAlgo, EachStandardBasisGivesAppleseedsBasis)
{
    // Pointers are enough here, since each basis function returns a reference to an object that
    // outlives the loop; the pairs then hold no copies of the matrices.
    for (const auto& [basis, expected] : std::vector<std::pair<const CubicBasisf*, CurveBasis>>{
             {&CubicBasisf::linear(), CurveBasis::Linear},
             {&CubicBasisf::bezier(), CurveBasis::Bezier},
             {&CubicBasisf::bSpline(), CurveBasis::BSpline},
             {&CubicBasisf::catmullRom(), CurveBasis::CatmullRom}})
    {
        // The pointer that makeCurves() returns is a temporary that lasts to the end of the whole
        // expression, so the curves stay alive throughout the conversion.
        const foundation::auto_release_ptr<renderer::CurveObject> converted =
            convertCurves(makeCurves({4}, *basis, wave(4)).get());
        EXPECT_EQ(converted->get_basis(), expected) << "basis " << int(expected);
    }
}
