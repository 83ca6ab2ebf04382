// Curves of any shape and variables, alone or as motion samples, through the object entry: only
// Vorn::Exception escapes; a returned curve object has the curves' basis and one segment per
// segment of theirs; every width it stores is one appleseed can take; the inputs are unchanged.
//
// Widths: the library pushes only finite widths of 0 or more, and Linear and Bezier segments are
// stored as pushed, so every stored width of theirs is finite and 0 or more. A B-spline or
// Catmull-Rom window is stored as M times the pushed window, M being appleseed's BezierInverse
// times the basis matrix: stored width i lies within the sum over j of M(i, j) times pushed widths
// of 0 to W, W the largest pushed width, so it is not below -(the sum of row i's negative
// weights) times W, and finite while W is below the largest float over row i's sum of absolute
// weights. W is bounded here from the input: the largest width value the conversion could take
// (finite, 0 or more), doubled for the windows of Varying runs (2b - a), and 1 for the default.

#include "FuzzInput.h"

#include "VornAppleseed/ObjectAlgo.h"

#include "VornScene/CurvesPrimitive.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/kernel/intersection/intersectionsettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using VornScene::PrimitiveVariable;

const float Largest = std::numeric_limits<float>::max();

// Vertex counts around the ones each basis takes: the toolkit refuses the others.
std::vector<int> vertexCounts(FuzzInput::Source& in)
{
    std::vector<int> counts(in.in(0, 5));
    for (int& count : counts)
        count = in.in(0, 15) == 0 ? in.in(-1, 2) : in.in(2, 13);
    return counts;
}

Vorn::DataPtr values(FuzzInput::Source& in, size_t count)
{
    switch (in.in(0, 6))
    {
    case 0:
    {
        // Widths or opacities of every magnitude, the special floats included.
        return new Vorn::FloatVectorData(in.floats(count));
    }
    case 1:
    {
        // Widths as hair has them: small and positive, or huge.
        std::vector<float> widths(count);
        const float limit = in.boolean() ? 1.0f : 1e37f;
        for (float& width : widths)
            width = std::fabs(in.finite(limit));
        return new Vorn::FloatVectorData(widths);
    }
    case 2:
        return new Vorn::FloatData(in.anyFloat());
    case 3:
    {
        std::vector<Imath::Color3f> colours(count);
        for (Imath::Color3f& colour : colours)
            colour = Imath::Color3f(in.anyFloat(), in.finite(1.0f), in.finite(1.0f));
        return new Vorn::Color3fVectorData(colours);
    }
    case 4:
        return new Vorn::Color3fData(Imath::Color3f(in.finite(1.0f)));
    case 5:
        return in.data();
    default:
        return new Vorn::V3fVectorData(std::vector<Imath::V3f>(count, in.direction()));
    }
}

// Curves of random topology, basis and periodicity, with "P" and optional variables of every type,
// interpolation, size and index array. Null when the toolkit refuses the topology.
VornScene::CurvesPrimitivePtr curves(FuzzInput::Source& in)
{
    const std::vector<int> counts = vertexCounts(in);
    const Vorn::CubicBasisf basis = in.basis();
    const bool periodic = in.boolean();
    VornScene::CurvesPrimitivePtr result;
    if (!FuzzInput::onlyVornExceptions(
            [&] {
                result = new VornScene::CurvesPrimitive(new Vorn::IntVectorData(counts), basis,
                                                        periodic);
            }))
        return nullptr;

    const size_t vertices = result->variableSize(PrimitiveVariable::Vertex);
    const size_t pointCount = in.in(0, 15) == 0 ? in.in<size_t>(0, vertices + 1) : vertices;
    std::vector<Imath::V3f> points(pointCount);
    const bool anyPoints = in.in(0, 7) == 0;
    for (Imath::V3f& point : points)
        point = anyPoints ? Imath::V3f(in.anyFloat(), in.anyFloat(), in.anyFloat())
                          : Imath::V3f(in.finite(1e6f), in.finite(1e6f), in.finite(1e6f));
    result->variables["P"] = PrimitiveVariable(
        in.in(0, 15) == 0 ? static_cast<PrimitiveVariable::Interpolation>(in.in(0, 5))
                          : PrimitiveVariable::Vertex,
        new Vorn::V3fVectorData(points));

    const char* names[] = {"width", "Cs", "Os", "P"};
    for (int n = in.in(0, 4); n > 0; --n)
    {
        const auto interpolation = static_cast<PrimitiveVariable::Interpolation>(in.in(0, 5));
        const size_t needed = result->variableSize(interpolation);
        const size_t count = in.boolean() ? needed : in.in<size_t>(0, needed + 2);
        const Vorn::DataPtr data = values(in, count);
        Vorn::IntVectorDataPtr indices;
        if (in.in(0, 3) == 0)
        {
            std::vector<int> positions(in.boolean() ? needed : in.in<size_t>(0, needed + 2));
            for (int& position : positions)
                position = in.in(-1, int(count) + 1);
            indices = new Vorn::IntVectorData(positions);
        }
        result->variables[in.pick(names)] = PrimitiveVariable(interpolation, data, indices);
    }
    return result;
}

// A bound on every width the conversion of `samples` can push (see the top).
float largestPushableWidth(const std::vector<Vorn::ObjectPtr>& samples)
{
    float largest = 1.0f;
    for (const Vorn::ObjectPtr& sample : samples)
    {
        const auto& variables = static_cast<const VornScene::CurvesPrimitive&>(*sample).variables;
        const auto found = variables.find("width");
        if (found == variables.end() || !found->second.data)
            continue;
        const Vorn::Data* data = found->second.data.get();
        std::vector<float> widths;
        if (const auto* vector = Vorn::runTimeCast<const Vorn::FloatVectorData>(data))
            widths = vector->readable();
        else if (const auto* single = Vorn::runTimeCast<const Vorn::FloatData>(data))
            widths = {single->readable()};
        for (const float width : widths)
        {
            if (width >= 0.0f && width <= Largest)
                largest = std::max(largest, width);
        }
    }
    return largest > Largest / 2 ? Largest : 2 * largest;
}

// appleseed's basis matrices, row-major, their fractions written to five decimals as appleseed
// writes them (its library keeps its own arrays to itself: they are not exported).
// clang-format off
const float BezierInverse[16] = {1.0f, 0.0f,     0.0f,     0.0f,
                                 1.0f, 0.33333f, 0.0f,     0.0f,
                                 1.0f, 0.66666f, 0.33333f, 0.0f,
                                 1.0f, 1.0f,     1.0f,     1.0f};
const float BSpline[16] = { 0.16666f, 0.66666f,  0.16666f, 0.0f,
                           -0.5f,     0.0f,      0.5f,     0.0f,
                            0.5f,    -1.0f,      0.5f,     0.0f,
                           -0.16666f, 0.5f,     -0.5f,     0.16666f};
const float CatmullRom[16] = { 0.0f,  1.0f,  0.0f,  0.0f,
                              -0.5f,  0.0f,  0.5f,  0.0f,
                               1.0f, -2.5f,  2.0f, -0.5f,
                              -0.5f,  1.5f, -1.5f,  0.5f};
// clang-format on

// appleseed's change of basis of a B-spline or Catmull-Rom window into Bezier form, in double.
void conversionMatrix(const foundation::CurveBasis basis, double (&m)[16])
{
    const float* of = basis == foundation::CurveBasis::BSpline ? BSpline : CatmullRom;
    for (size_t i = 0; i < 4; ++i)
    {
        for (size_t j = 0; j < 4; ++j)
        {
            m[i * 4 + j] = 0;
            for (size_t k = 0; k < 4; ++k)
                m[i * 4 + j] += double(BezierInverse[i * 4 + k]) * double(of[k * 4 + j]);
        }
    }
}

void checkWidths(const renderer::CurveObject& object, float largestPushed)
{
    const foundation::CurveBasis basis = object.get_basis();
    if (basis == foundation::CurveBasis::Linear)
    {
        for (size_t s = 0; s < object.get_curve1_count(); ++s)
            for (size_t i = 0; i < 2; ++i)
            {
                const float w = object.get_curve1(s).get_width(i);
                FuzzInput::check(std::isfinite(w) && w >= 0.0f,
                                 "a stored linear width is "
                                 "negative or not finite",
                                 std::to_string(w));
            }
        return;
    }
    double m[16];
    if (basis != foundation::CurveBasis::Bezier)
        conversionMatrix(basis, m);
    for (size_t s = 0; s < object.get_curve3_count(); ++s)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            const float w = object.get_curve3(s).get_width(i);
            if (basis == foundation::CurveBasis::Bezier)
            {
                FuzzInput::check(std::isfinite(w) && w >= 0.0f,
                                 "a stored Bezier width is negative or not finite",
                                 std::to_string(w));
                continue;
            }
            double negative = 0, absolute = 0;
            for (size_t j = 0; j < 4; ++j)
            {
                negative += std::min(m[i * 4 + j], 0.0);
                absolute += std::fabs(m[i * 4 + j]);
            }
            const double pushed = double(largestPushed);
            // The float products and sums of the change of basis round: a few ulps of the
            // largest term.
            const double slack = 1e-6 * absolute * pushed;
            FuzzInput::check(!std::isnan(w), "a stored width is not a number");
            FuzzInput::check(double(w) >= negative * pushed - slack,
                             "a stored width is below the change of basis's bound",
                             std::to_string(w) + " for pushed widths up to " +
                                 std::to_string(largestPushed));
            if (pushed * absolute < double(Largest) * (1 - 1e-6))
                FuzzInput::check(std::isfinite(w), "a stored width is infinite",
                                 "for pushed widths up to " + std::to_string(largestPushed));
        }
    }
}

// appleseed's basis of the toolkit's standard `basis`, the only ones converted.
foundation::CurveBasis appleseedBasis(const Vorn::CubicBasisf& basis)
{
    return basis == Vorn::CubicBasisf::linear()    ? foundation::CurveBasis::Linear
           : basis == Vorn::CubicBasisf::bezier()  ? foundation::CurveBasis::Bezier
           : basis == Vorn::CubicBasisf::bSpline() ? foundation::CurveBasis::BSpline
                                                   : foundation::CurveBasis::CatmullRom;
}

void checkCurveObject(const renderer::CurveObject& object, const VornScene::CurvesPrimitive& curves,
                      float largestPushed)
{
    size_t segments = 0;
    for (size_t c = 0; c < curves.numCurves(); ++c)
        segments += curves.numSegments(c);
    const foundation::CurveBasis basis = appleseedBasis(curves.basis());
    const bool linear = basis == foundation::CurveBasis::Linear;
    FuzzInput::check(object.get_basis() == basis, "the basis is not that of the curves");
    FuzzInput::check((linear ? object.get_curve3_count() : object.get_curve1_count()) == 0 &&
                         object.get_curve_count() == segments,
                     "the segments are not those of the curves");
    checkWidths(object, largestPushed);
}

// `sample` as it was `before`: the toolkit's equality, but with the basis compared bit for bit,
// since a basis holding a not-a-number is not equal to itself.
bool unchanged(const Vorn::Object& sample, const Vorn::Object& before)
{
    const auto& a = static_cast<const VornScene::CurvesPrimitive&>(sample);
    const auto& b = static_cast<const VornScene::CurvesPrimitive&>(before);
    return a.VornScene::Primitive::isEqualTo(&b) && a.periodic() == b.periodic() &&
           a.basis().step == b.basis().step &&
           std::memcmp(&a.basis().matrix, &b.basis().matrix, sizeof(a.basis().matrix)) == 0 &&
           a.verticesPerCurve()->isEqualTo(b.verticesPerCurve());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const VornScene::CurvesPrimitivePtr first = curves(in);
    if (!first)
        return 0;

    // Moving curves: later samples are copies with other positions, or curves of their own.
    std::vector<Vorn::ObjectPtr> samples = {first};
    const bool moving = in.boolean();
    for (int n = moving ? in.in(0, 3) : 0; n > 0; --n)
    {
        if (in.boolean())
        {
            samples.push_back(first->copy());
            continue;
        }
        const VornScene::CurvesPrimitivePtr other = curves(in);
        samples.push_back(other ? Vorn::ObjectPtr(other) : first->copy());
    }
    std::vector<float> times;
    for (size_t i = 0; i < samples.size(); ++i)
        times.push_back(in.boolean() ? float(i) : in.anyFloat());
    const float shutterOpen = in.boolean() ? 0.0f : in.anyFloat();
    const float shutterClose = in.boolean() ? float(samples.size() - 1) : in.anyFloat();

    std::vector<Vorn::ObjectPtr> before;
    for (const Vorn::ObjectPtr& sample : samples)
        before.push_back(sample->copy());
    std::vector<const Vorn::Object*> raw;
    for (const Vorn::ObjectPtr& sample : samples)
        raw.push_back(sample.get());

    foundation::auto_release_ptr<renderer::Object> object;
    if (FuzzInput::onlyVornExceptions(
            [&]
            {
                object.reset(moving ? VornAppleseed::ObjectAlgo::convert(raw, times, shutterOpen,
                                                                         shutterClose)
                                    : VornAppleseed::ObjectAlgo::convert(first.get()));
            }))
    {
        const auto* curveObject = dynamic_cast<const renderer::CurveObject*>(object.get());
        FuzzInput::check(curveObject != nullptr, "curves did not become a curve object");
        // Every sample has the first one's topology, or the conversion was refused.
        checkCurveObject(*curveObject, *first, largestPushableWidth(samples));
    }
    for (size_t i = 0; i < samples.size(); ++i)
        FuzzInput::check(unchanged(*samples[i], *before[i]), "an input sample changed");
    return 0;
}
