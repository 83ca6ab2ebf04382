// Curves converted by the library, written by appleseed's curve writer and read back as appleseed's
// reader reads them, by a model of it written on the file format's own terms (CurveFileReader.h):
// the file must be of version 2 and hold one block, of the basis of the stored data (linear, or
// Bezier for every cubic basis, which the object stores in Bezier form), whose strands cut by that
// basis give back every segment that the curve object stores, with its control points, widths,
// opacities and colours bit for bit; and it must be no larger than appleseed's own writer would
// make it, segments that join exactly sharing a strand.

#include "VornAppleseed/CurvesAlgo.h"

#include "CurveFileReader.h"
#include "TestUtils.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/CurvesPrimitive.h"
#include "VornScene/PrimitiveVariable.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace TestUtils;
using VornScene::PrimitiveVariable;

namespace
{

struct Basis
{
    const char* name;
    const Vorn::CubicBasisf& (*basis)();
    // Vertex counts of three curves, open and periodic.
    std::vector<int> open;
    std::vector<int> periodic;
};

const Basis Bases[] = {
    {"Linear", &Vorn::CubicBasisf::linear, {2, 5, 3}, {3, 6, 4}},
    {"Bezier", &Vorn::CubicBasisf::bezier, {4, 7, 10}, {3, 6, 9}},
    {"BSpline", &Vorn::CubicBasisf::bSpline, {4, 6, 9}, {3, 5, 8}},
    {"CatmullRom", &Vorn::CubicBasisf::catmullRom, {4, 6, 9}, {3, 5, 8}},
};

// Each of "width", "Cs" and "Os" in a different interpolation, so that every interpolation of
// each is met over the rows (an interpolation a variable does not take leaves it out, with a
// warning, and its default comes in).
struct Interpolations
{
    const char* name;
    PrimitiveVariable::Interpolation width;
    PrimitiveVariable::Interpolation colour;
    PrimitiveVariable::Interpolation opacity;
};

const Interpolations InterpolationRows[] = {
    {"VertexWidths", PrimitiveVariable::Vertex, PrimitiveVariable::Varying,
     PrimitiveVariable::Uniform},
    {"VaryingWidths", PrimitiveVariable::Varying, PrimitiveVariable::Uniform,
     PrimitiveVariable::Constant},
    {"ConstantWidths", PrimitiveVariable::Constant, PrimitiveVariable::Vertex,
     PrimitiveVariable::Varying},
    {"UniformWidths", PrimitiveVariable::Uniform, PrimitiveVariable::Constant,
     PrimitiveVariable::Vertex},
};

struct RoundTripCase
{
    std::string name;
    const Basis* basis;
    bool periodic;
    const Interpolations* interpolations;
};

std::ostream& operator<<(std::ostream& stream, const RoundTripCase& c)
{
    return stream << c.name;
}

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (const Basis& basis : Bases)
    {
        for (const bool periodic : {false, true})
        {
            for (const Interpolations& interpolations : InterpolationRows)
            {
                cases.push_back(
                    {std::string(basis.name) + (periodic ? "Periodic" : "") + interpolations.name,
                     &basis, periodic, &interpolations});
            }
        }
    }
    return cases;
}

// Values that differ, mostly in 0.2 to 1 (times `scale`), the awkward ones among them: -0 and a
// subnormal (which a writer must keep as they are), and for widths and opacities the odd value
// below 0 or above 1, which the conversion mends before it stores it.
float value(size_t i, float scale)
{
    if (i % 7 == 3)
    {
        return -0.0f;
    }
    if (i % 7 == 5)
    {
        return std::numeric_limits<float>::denorm_min();
    }
    if (i % 11 == 9)
    {
        return -0.5f * scale;
    }
    return scale * (0.2f + 0.07f * float(i % 13));
}

// Gives `curves` the variable `name` of `interpolation`, value i being `valueAt(i)`.
template <typename Data, typename ValueAt>
void addVariable(VornScene::CurvesPrimitive& curves, const char* name,
                 PrimitiveVariable::Interpolation interpolation, ValueAt valueAt)
{
    typename Data::ValueType values;
    for (size_t i = 0; i < curves.variableSize(interpolation); ++i)
    {
        values.push_back(valueAt(i));
    }
    curves.variables[name] = PrimitiveVariable(interpolation, new Data(values));
}

VornScene::CurvesPrimitivePtr curves(const RoundTripCase& c)
{
    const std::vector<int>& counts = c.periodic ? c.basis->periodic : c.basis->open;
    size_t vertices = 0;
    for (const int count : counts)
    {
        vertices += size_t(count);
    }
    std::vector<Imath::V3f> points;
    for (size_t i = 0; i < vertices; ++i)
    {
        points.emplace_back(value(i, 1.0f), value(i + 1, -2.0f), value(i + 2, 0.5f));
    }
    VornScene::CurvesPrimitivePtr result = new VornScene::CurvesPrimitive(
        new Vorn::IntVectorData(counts), c.basis->basis(), c.periodic,
        new Vorn::V3fVectorData(points, Vorn::GeometricData::Point));

    addVariable<Vorn::FloatVectorData>(*result, "width", c.interpolations->width,
                                       [](size_t i) { return value(i, 0.1f); });
    addVariable<Vorn::Color3fVectorData>(
        *result, "Cs", c.interpolations->colour,
        [](size_t i)
        { return Imath::Color3f(value(i, 0.25f), value(i + 3, 0.5f), value(i + 4, 1.0f)); });
    addVariable<Vorn::FloatVectorData>(*result, "Os", c.interpolations->opacity,
                                       [](size_t i) { return value(i, 0.6f); });
    return result;
}

class CurveWriterRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

} // namespace

TEST_P(CurveWriterRoundTrip, TheReaderGetsBackEverySegment)
{
    const VornScene::CurvesPrimitivePtr primitive = curves(GetParam());
    size_t segments = 0;
    for (size_t curve = 0; curve < primitive->numCurves(); ++curve)
    {
        segments += primitive->numSegments(curve);
    }

    // The values out of range are warned about; what matters here is what is stored.
    const CapturedMessages messages;
    foundation::auto_release_ptr<renderer::CurveObject> object(
        VornAppleseed::CurvesAlgo::convert(primitive.get()));
    const bool linear = GetParam().basis->basis() == Vorn::CubicBasisf::linear();
    ASSERT_EQ(object->get_curve1_count(), linear ? segments : 0u);
    ASSERT_EQ(object->get_curve3_count(), linear ? 0u : segments);

    const TestFolder folder;
    const std::string path = folder.file("curves.binarycurve");
    ASSERT_TRUE(renderer::CurveObjectWriter::write(object.ref(), path.c_str()));
    const ReadSegments read = readSegments(path);
    EXPECT_EQ(read.basis,
              int(linear ? foundation::CurveBasis::Linear : foundation::CurveBasis::Bezier));
    const std::vector<Strand> stored = storedSegments(object.ref());
    ASSERT_EQ(stored.size(), segments);
    expectSameStrands(read.segments, stored);

    const CurveFileReader reader(path);
    EXPECT_EQ(reader.content().size(), mergedContentSize(stored));
    EXPECT_EQ(reader.bytes().size(), appleseedFileSize(13, reader.content()));
    // A linear or Bezier curve's segments share their joint vertices, with the values there: each
    // curve is one strand. (Windows turned into Bezier form from other bases join only where the
    // conversion's rounding happens to agree.)
    if (GetParam().basis->basis() == Vorn::CubicBasisf::linear() ||
        GetParam().basis->basis() == Vorn::CubicBasisf::bezier())
    {
        EXPECT_EQ(reader.read().at(0).strands.size(), primitive->numCurves());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveWriterRoundTrip, testing::ValuesIn(roundTripCases()),
                         CaseName());
