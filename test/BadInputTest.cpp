// Every class of bad input the library refuses or warns about, one named row each, with its exact
// text and a check that the refusal left nothing behind: no entity created (or, where the work
// had begun, none kept: LeakSanitizer sees the rest), the caller's inputs and containers as they
// were. A table per subject; a new refusal is one more row. Refusals that a module's own table
// runs too come from the cases headers (RefusalCases.h, MeshRefusalCases.h, SampleTimeCases.h),
// written once there.

#include "CurvesTestUtils.h"
#include "GlobalLocale.h"
#include "MeshRefusalCases.h"
#include "MeshTestUtils.h"
#include "ModelInputCases.h"
#include "ModelInputTestUtils.h"
#include "ParamArrayTestUtils.h"
#include "RefusalCases.h"
#include "SampleTimeCases.h"
#include "TestUtils.h"

#include "VornAppleseed/CameraAlgo.h"
#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/CurvesAlgo.h"
#include "VornAppleseed/EntityAlgo.h"
#include "VornAppleseed/EnvironmentAlgo.h"
#include "VornAppleseed/LightAlgo.h"
#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/ParameterAlgo.h"
#include "VornAppleseed/ProgressTileCallback.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"
#include "VornAppleseed/TransformAlgo.h"
#include "VornAppleseed/VornLogTarget.h"

#include "VornScene/Camera.h"
#include "VornScene/CurvesPrimitive.h"
#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/TypedData.h"

#include "appleseed/LogCapture.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/environment.h"
#include "renderer/api/environmentedf.h"
#include "renderer/api/environmentshader.h"
#include "renderer/api/frame.h"
#include "renderer/api/light.h"
#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/rendering.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using CurvesTestUtils::curvesWarning;
using MeshTestUtils::makeMesh;
using TestUtils::operator<<;
using MeshTestUtils::points;
using MeshTestUtils::setVariable;
using MeshTestUtils::twoTriangles;
using MeshTestUtils::v3fs;
using VornScene::PrimitiveVariable;
using Strings = std::vector<std::string>;
using Samples = std::vector<const Vorn::Object*>;

// Rows that carry this text pass only when TestUtils::exceptionText() gives the same one for a
// call that returns, so the two spellings must agree. convertObject() and convertModel() also
// compare against it to tell a refusal from a call that goes on.
const char* const NoException = "<no exception>";
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();
const float Max = std::numeric_limits<float>::max();

// One row: a call and what must hold after it. Rows are brace-initialised by position, so the
// order of the members is part of every table, and a new member belongs at the end with a default.
// The defaults describe a plain refusal: no messages, no entities, no inputs to compare.
struct BadInput
{
    // Not owned by the row, so it must point to text that outlives the tests, as a string literal
    // does.
    const char* name;
    // The call, its inputs made beforehand (so that their entities are not counted).
    std::function<void()> call;
    // The exact Vorn::Exception text, or NoException when the call goes on.
    std::string thrown;
    // Every message, as TestUtils::CapturedMessages::lines() writes it.
    Strings messages = {};
    // appleseed entities the call creates. A refusal creates none; a failure after the work
    // began releases what it made.
    size_t entities = 0;
    // Toolkit inputs that must come out unchanged.
    std::vector<Vorn::ConstObjectPtr> inputs = {};
    // Whatever else must be as it was (containers, sequences, counts); true when it is.
    std::function<bool()> intact = {};
};

// The fixture holds nothing. What a row's call and its `intact` share, they share through pointers
// captured by both.
class BadInputTest : public testing::TestWithParam<BadInput>
{
};

// Runs one row: copies its inputs, settles the class ids, makes the call while messages and entity
// ids are watched, then compares text, messages, count, inputs and, last, whatever `intact` looks
// at. The checks are EXPECT ones, so a row that fails in one way still reports the others.
TEST_P(BadInputTest, IsRefusedOrReportedAndLeavesNothingBehind)
{
    const BadInput& c = GetParam();
    // Deep copies to compare with afterwards, since the call works on the very objects the row
    // lists. A null input keeps a null in its place, so that both vectors share one index.
    std::vector<Vorn::ObjectPtr> before;
    for (const Vorn::ConstObjectPtr& input : c.inputs)
        before.push_back(input ? input->copy() : nullptr);

    // Each entity class takes an id from the entity counter the first time it is asked for its
    // own: asked here, so that counts do not depend on which rows ran before.
    renderer::Camera::get_class_uid();
    renderer::ColorEntity::get_class_uid();
    renderer::Environment::get_class_uid();
    renderer::EnvironmentEDF::get_class_uid();
    renderer::EnvironmentShader::get_class_uid();
    renderer::Frame::get_class_uid();
    renderer::Light::get_class_uid();
    renderer::Shader::get_class_uid();
    renderer::ShaderConnection::get_class_uid();
    renderer::ShaderGroup::get_class_uid();
    renderer::Texture::get_class_uid();
    renderer::TextureInstance::get_class_uid();

    // Has to stand before the call: lines() is compared with the row's whole list of messages, so
    // a warning sent before the capture began would be missed.
    TestUtils::CapturedMessages captured;
    std::string text;
    // The exception is turned into text inside the counted function. Were the two nested the other
    // way round, a refusal would leave entitiesCreatedBy() by exception and there would be no
    // count to check.
    const foundation::UniqueID created =
        TestUtils::entitiesCreatedBy([&] { text = TestUtils::exceptionText(c.call); });

    // Compared whole, so a change of wording in the library has to be made in the row too. A row
    // that expects a refusal fails here when the call returns, and one that expects NoException
    // fails when it throws.
    EXPECT_EQ(text, c.thrown);
    EXPECT_EQ(captured.lines(), c.messages);
    // Counts ids handed out during the call, not entities still alive, so an entity that was made
    // and then released still shows here.
    EXPECT_EQ(created, c.entities);
    // Compared by value against the copies made before the call. A null input has nothing that
    // could change and is passed over.
    for (size_t i = 0; i < c.inputs.size(); ++i)
    {
        EXPECT_TRUE(!c.inputs[i] || c.inputs[i]->isEqualTo(before[i].get()))
            << "input " << i << " changed";
    }
    // Rows without a check of their own leave the function empty, and calling an empty
    // std::function throws. It runs after the messages and the count have been compared, so a
    // check may itself make entities or cause messages, as the one of NullFrame does.
    if (c.intact)
    {
        EXPECT_TRUE(c.intact());
    }
}

// Converts and disposes of the result, as a caller would.
template <typename Entity>
void dispose(Entity* entity)
{
    // Released at the closing brace through the entity's own release(), not by delete. When the
    // conversion throws, the argument is never made and this body does not run.
    foundation::auto_release_ptr<Entity> owned(entity);
}

// --- Objects, meshes and motion samples
// -----------------------------------------------------------

// The samples as the entries take them.
Samples raw(const std::vector<Vorn::ConstObjectPtr>& samples)
{
    // The pointers are borrowed and last only as long as `samples` does. The rows therefore
    // capture the owning vector and call raw() inside the call. A null sample stays a null
    // pointer, which is what a row about null samples needs.
    Samples result;
    for (const Vorn::ConstObjectPtr& sample : samples)
        result.push_back(sample.get());
    return result;
}

// A row that gives one object to the object entry. The object is captured by the call and also
// listed as the row's input, so it lives as long as the row and is compared with its copy
// afterwards.
BadInput convertObject(const char* name, Vorn::ConstObjectPtr object, const std::string& thrown,
                       Strings messages = {})
{
    // Derived from the expected text: a conversion that goes on makes one object, a refusal none.
    // CurvesWithoutP thus expects 0 and CurveWidthsToClean 1. The comparison is of the characters,
    // since `thrown` is a std::string.
    const size_t entities = thrown == NoException ? 1 : 0;
    return {name,     [object] { dispose(VornAppleseed::ObjectAlgo::convert(object.get())); },
            thrown,   std::move(messages),
            entities, {object}};
}

// Motion samples to the deformation keys of MeshAlgo: every key is checked before the base is
// built, so a bad key creates nothing.
BadInput convertKeys(const char* name, std::vector<Vorn::ConstObjectPtr> samples,
                     const std::string& thrown)
{
    // The count is fixed at 0 and the messages at none, so this helper suits refusals only; a set
    // of keys that converts needs convertSamples() or a row written out.
    return {name,   [samples] { dispose(VornAppleseed::MeshAlgo::convert(raw(samples))); },
            thrown, {},
            0,      samples};
}

// The shutter of a motion row. Rows that do not name one get 0 to 1, whose middle, 0.5, decides
// which sample of moving curves is kept.
struct Shutter
{
    float open = 0.0f;
    float close = 1.0f;
};

// A row that gives motion samples and their times to the object entry. Unlike convertObject(), it
// does not work out the entity count from the text: a row that goes on must pass 1 itself, as
// LoneSampleOffTheShutter and MovingCurves do.
BadInput convertSamples(const char* name, std::vector<Vorn::ConstObjectPtr> samples,
                        std::vector<float> times, const std::string& thrown, size_t entities = 0,
                        Shutter shutter = {}, Strings messages = {})
{
    return {name,
            [samples, times, shutter] {
                // raw() is called here and not when the row is made, so that the pointers lead
                // into the vector this lambda owns.
                dispose(VornAppleseed::ObjectAlgo::convert(raw(samples), times, shutter.open,
                                                           shutter.close));
            },
            thrown,
            std::move(messages),
            entities,
            samples};
}

// Two B-spline curves of 4 and 5 vertices, with `name` set where given.
Vorn::ConstObjectPtr
curvesWith(const char* name = nullptr,
           PrimitiveVariable::Interpolation interpolation = PrimitiveVariable::Vertex,
           Vorn::DataPtr data = nullptr,
           const Vorn::CubicBasisf& basis = Vorn::CubicBasisf::bSpline())
{
    // The points must match the vertex counts: 4 + 5 = 9. Rows that replace "P" count against the
    // same 9.
    VornScene::CurvesPrimitivePtr curves =
        CurvesTestUtils::makeCurves({4, 5}, basis, CurvesTestUtils::wave(9));
    // Runs after makeCurves() has placed the nine points, so a row may also name "P": with null
    // data in CurvesWithoutP, and with 8 values in CurvesWithTooFewP. Without a name the curves
    // are left plain, and `data` is ignored.
    if (name)
        setVariable(curves.get(), name, interpolation, std::move(data));
    return curves;
}

// A vector of pointers to non-const does not convert to one of pointers to const, so a new vector
// is built from the range. The objects themselves are shared with the old one, not copied.
std::vector<Vorn::ConstObjectPtr> constant(const std::vector<Vorn::ObjectPtr>& objects)
{
    return std::vector<Vorn::ConstObjectPtr>(objects.begin(), objects.end());
}

// Objects that are not meshes, to the object entry and to the mesh entry.
std::vector<BadInput> notMeshCases(bool meshEntry)
{
    // One list of objects serves both entries, which refuse with different texts: the object entry
    // with UnsupportedByTheObjectEntry, the mesh entry with UnsupportedPrimitive. An object added
    // to the list is thereby tested through both.
    std::vector<BadInput> result;
    for (const RefusalCases::ObjectCase& c : RefusalCases::notMeshes())
    {
        if (!meshEntry)
        {
            result.push_back(
                convertObject(c.name, c.object(), RefusalCases::UnsupportedByTheObjectEntry));
            continue;
        }
        // Asked for once and then used twice, so that the input compared afterwards is the same
        // object that the call was given.
        const Vorn::ConstObjectPtr object = c.object();
        result.push_back({c.name,
                          [object] { dispose(VornAppleseed::MeshAlgo::convert(object.get())); },
                          RefusalCases::UnsupportedPrimitive,
                          {},
                          0,
                          {object}});
    }
    return result;
}

// The rows are built when the suite is registered, before its tests run, so entities made while
// building a table fall outside the counts taken during the calls.
INSTANTIATE_TEST_SUITE_P(NotMeshesToTheObjectEntry, BadInputTest,
                         testing::ValuesIn(notMeshCases(false)), TestUtils::CaseName());
INSTANTIATE_TEST_SUITE_P(NotMeshesToTheMeshEntry, BadInputTest,
                         testing::ValuesIn(notMeshCases(true)), TestUtils::CaseName());

std::vector<BadInput> meshCases()
{
    std::vector<BadInput> result;
    // No count is passed: convertObject() derives 0 from the text of the refusal.
    for (const RefusalCases::MeshRefusal& c : RefusalCases::meshRefusals())
        result.push_back(convertObject(c.name, c.object(), c.message));
    return result;
}

INSTANTIATE_TEST_SUITE_P(Meshes, BadInputTest, testing::ValuesIn(meshCases()),
                         TestUtils::CaseName());

// The optional variables the conversion leaves out or cleans, set up on `mesh()`.
std::vector<BadInput> variableCases(const std::vector<RefusalCases::VariableWarning>& cases,
                                    VornScene::MeshPrimitivePtr (*mesh)())
{
    // The mesh comes as a function and not as an object because each row changes it: `setUp` puts
    // the faulty variable on a mesh that no other row sees.
    std::vector<BadInput> result;
    for (const RefusalCases::VariableWarning& c : cases)
    {
        const VornScene::MeshPrimitivePtr made = mesh();
        c.setUp(made.get());
        // A bad optional variable does not stop the conversion, so the row expects one object
        // besides the warnings. Calling `setUp` beforehand also means the copy taken for
        // comparison already holds the bad variable.
        result.push_back(convertObject(c.name, made, NoException, c.warnings));
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(TriangleVariables, BadInputTest,
                         testing::ValuesIn(variableCases(RefusalCases::triangleVariableWarnings(),
                                                         &twoTriangles)),
                         TestUtils::CaseName());
INSTANTIATE_TEST_SUITE_P(QuadVariables, BadInputTest,
                         testing::ValuesIn(variableCases(RefusalCases::quadVariableWarnings(),
                                                         &MeshTestUtils::twoQuads)),
                         TestUtils::CaseName());
INSTANTIATE_TEST_SUITE_P(CleanedDirections, BadInputTest,
                         testing::ValuesIn(variableCases(RefusalCases::cleanedDirectionWarnings(),
                                                         &twoTriangles)),
                         TestUtils::CaseName());

std::vector<BadInput> keyCases()
{
    std::vector<BadInput> result;
    // The list holds samples that may still be changed, while the rows want pointers to const,
    // hence constant().
    for (const RefusalCases::KeyRefusal& c : RefusalCases::keyRefusals())
        result.push_back(convertKeys(c.name, constant(c.samples()), c.message));
    return result;
}

INSTANTIATE_TEST_SUITE_P(DeformationKeys, BadInputTest, testing::ValuesIn(keyCases()),
                         TestUtils::CaseName());

std::vector<BadInput> motionCases()
{
    std::vector<BadInput> result;
    // The 0 repeats the default count and is written out only to reach the shutter behind it.
    for (const RefusalCases::MotionRefusal& c : RefusalCases::motionRefusals())
        result.push_back(convertSamples(c.name, constant(c.samples()), c.times, c.message, 0,
                                        {c.shutterOpen, c.shutterClose}));
    return result;
}

INSTANTIATE_TEST_SUITE_P(MotionSamples, BadInputTest, testing::ValuesIn(motionCases()),
                         TestUtils::CaseName());

// Two triangles whose "P" is points(4) moved by `offset` along every axis.
Vorn::ConstObjectPtr movedBy(float offset)
{
    std::vector<Imath::V3f> moved = points(4);
    for (Imath::V3f& point : moved)
        point += Imath::V3f(offset);
    return makeMesh({3, 3}, {0, 1, 2, 0, 2, 3}, moved);
}

// Samples at the ends of the float range with a shutter as wide: the spans between the key
// times overflow a float, and every key position must still be finite.
BadInput overflowingSpans()
{
    // The three samples are the same two triangles moved by 0, 1 and 2, so the true positions are
    // small numbers. Anything infinite or not a number in the result can only come from the
    // arithmetic on the times.
    const std::vector<Vorn::ConstObjectPtr> samples = {movedBy(0), movedBy(1), movedBy(2)};
    // Written by the call and read by `intact`, which both hold the same flag. It starts false, so
    // a call that throws before it has looked at the keys cannot pass.
    const auto finite = std::make_shared<bool>(false);
    return {"OverflowingSpansGiveFiniteKeys",
            [samples, finite]
            {
                // Written out instead of using convertSamples(), which disposes of the object at
                // once: here the keys have to be read while it still exists. The times are -Max, 0
                // and Max and the shutter is -Max to Max, so its width, Max - (-Max), is infinite
                // as a float.
                const foundation::auto_release_ptr<renderer::Object> object(
                    VornAppleseed::ObjectAlgo::convert(
                        Samples{samples[0].get(), samples[1].get(), samples[2].get()},
                        {-Max, 0.0f, Max}, -Max, Max));
                // Mesh samples give a MeshObject, which the cast takes for granted. A row with
                // another kind of primitive could not use it.
                const auto& mesh = static_cast<const renderer::MeshObject&>(*object);
                *finite = mesh.get_motion_segment_count() == 3;
                // Three samples become four keys: the base vertices and one pose for each of the
                // three motion segments. The loops read the poses, segments 0 to 2, for each
                // vertex.
                for (size_t key = 0; key < mesh.get_motion_segment_count(); ++key)
                    for (size_t i = 0; i < mesh.get_vertex_count(); ++i)
                    {
                        // The flag is part of its own new value, so once a coordinate is not
                        // finite, or the segment count was wrong, no later vertex can make it true
                        // again.
                        const renderer::GVector3 p = mesh.get_vertex_pose(i, key);
                        *finite = *finite && std::isfinite(p[0]) && std::isfinite(p[1]) &&
                                  std::isfinite(p[2]);
                    }
            },
            NoException,
            {},
            1,
            samples,
            [finite] { return *finite; }};
}

// What only this table runs of motion samples.
std::vector<BadInput> objectCases()
{
    // Two rows below share this mesh. They can because each of them also checks that its call left
    // it unchanged.
    const Vorn::ConstObjectPtr mesh = twoTriangles();
    // In CurveWidthsToClean the values -1, NaN and Inf become 0, hence 3 of 7; in
    // CurveOpacitiesToClamp 2 becomes 1 and -Inf becomes 0, hence 2 of 2. Moving curves keep the
    // sample nearest the shutter's middle, 0.5 here: of the times 0, 0.5 and 1 that is sample 1,
    // while 0 and 1 are equally far from it and the expected text names the earlier one, sample 0.
    return {
        overflowingSpans(),
        // A lone sample off the shutter is converted as a copy of itself.
        convertSamples("LoneSampleOffTheShutter", {mesh}, {0.5f}, NoException, 1),
        {"NullSampleToTheResampler",
         [mesh]
         {
             std::vector<Vorn::ObjectPtr> resampled;
             VornAppleseed::MotionAlgo::resamplePrimitiveKeys(Samples{mesh.get(), nullptr}, {0, 1},
                                                              0, 1, resampled);
         },
         "Motion sample 1 is null.",
         {},
         0,
         {mesh}},

        {"NullCurvesToTheCurvesEntry", [] { dispose(VornAppleseed::CurvesAlgo::convert(nullptr)); },
         "Curves primitive is null."},
        convertObject("CurvesWithoutP", curvesWith("P", PrimitiveVariable::Vertex, nullptr),
                      "CurvesPrimitive does not have \"P\" primitive variable of interpolation "
                      "type Vertex."),
        convertObject("CurvesWithTooFewP",
                      curvesWith("P", PrimitiveVariable::Vertex, v3fs(points(8))),
                      "CurvesPrimitive \"P\" primitive variable has 8 values where the curves have "
                      "9 vertices."),
        convertObject("CurvesOfAStepTwoBasis",
                      CurvesTestUtils::makeCurves(
                          {4, 6}, Vorn::CubicBasisf(Vorn::CubicBasisf::linear().matrix, 2),
                          CurvesTestUtils::wave(10)),
                      "CurvesPrimitive has an unsupported basis: step 2, matrix [0 0 0 0; 0 0 0 0; "
                      "-1 1 0 0; 1 0 0 0]."),
        convertObject("CurveWidthsToClean",
                      curvesWith("width", PrimitiveVariable::Varying,
                                 new Vorn::FloatVectorData({1, -1, NaN, 1, 1, 1, Inf})),
                      NoException,
                      {curvesWarning("Variable \"width\" has values that are negative or not "
                                     "finite - 3 of 7 widths stored as 0.")}),
        convertObject(
            "CurveOpacitiesToClamp",
            curvesWith("Os", PrimitiveVariable::Uniform, new Vorn::FloatVectorData({2, -Inf})),
            NoException,
            {curvesWarning("Variable \"Os\" has values that are not within 0 to 1 - 2 "
                           "of 2 opacities clamped to 0 to 1.")}),
        convertObject("CurveColoursPerFaceCorner",
                      curvesWith("Cs", PrimitiveVariable::FaceVarying,
                                 new Vorn::Color3fVectorData(std::vector<Imath::Color3f>(7))),
                      NoException,
                      {curvesWarning("Variable \"Cs\" has unsupported interpolation type - not "
                                     "generating colours.")}),
        convertSamples(
            "CurveSamplesOfOtherCounts",
            {curvesWith(), CurvesTestUtils::makeCurves({5, 4}, Vorn::CubicBasisf::bSpline(),
                                                       CurvesTestUtils::wave(9))},
            {0, 1},
            "Inconsistent curves: motion sample 1 differs from motion sample 0 in its "
            "vertex counts, basis or periodicity."),
        convertSamples("CurveSamplesOfAnotherBasis",
                       {curvesWith(), curvesWith(nullptr, PrimitiveVariable::Vertex, nullptr,
                                                 Vorn::CubicBasisf::catmullRom())},
                       {0, 1},
                       "Inconsistent curves: motion sample 1 differs from motion sample 0 in its "
                       "vertex counts, basis or periodicity."),
        // Zeros of either sign are one basis entry: the samples are one basis, B-spline.
        convertSamples("CurveSamplesWhoseBasesDifferInTheSignOfAZero",
                       {curvesWith(), curvesWith(nullptr, PrimitiveVariable::Vertex, nullptr,
                                                 []
                                                 {
                                                     Vorn::CubicBasisf basis =
                                                         Vorn::CubicBasisf::bSpline();
                                                     // -0.0f equals 0.0f, but its bits differ. A
                                                     // comparison of the matrices byte by byte would take
                                                     // these samples for two bases, and the row would get
                                                     // the "Inconsistent curves" text instead of going on
                                                     // with one warning.
                                                     basis.matrix[1][3] = -0.0f;
                                                     return basis;
                                                 }())},
                       {0, 1}, NoException, 1, {},
                       {curvesWarning("Curves are not deformation-blurred: only motion sample 0 "
                                      "(time 0, the nearest the shutter's middle) is "
                                      "converted.")}),
        convertSamples("MovingCurves", {curvesWith(), curvesWith(), curvesWith()}, {0, 0.5f, 1},
                       NoException, 1, {},
                       {curvesWarning("Curves are not deformation-blurred: only motion sample 1 "
                                      "(time 0.5, the nearest the shutter's middle) is "
                                      "converted.")}),
    };
}

INSTANTIATE_TEST_SUITE_P(Objects, BadInputTest, testing::ValuesIn(objectCases()),
                         TestUtils::CaseName());

// The sample times and shutters both motion entry points refuse, through each.
std::vector<BadInput> sampleTimeCases(bool resample)
{
    // The same list runs through both entries with the same expected text, so the two must word
    // these refusals alike.
    std::vector<BadInput> result;
    for (const SampleTimeCases::SampleTimeErrorCase& c : SampleTimeCases::sampleTimeErrorCases())
    {
        // Made once per row and turned into pointers to const, so that the call and the comparison
        // afterwards work on the same meshes.
        const std::vector<Vorn::ObjectPtr> made = SampleTimeCases::meshes(c.samples);
        const std::vector<Vorn::ConstObjectPtr> samples(made.begin(), made.end());
        if (!resample)
        {
            result.push_back(convertSamples(c.name, samples, c.times, c.message, 0,
                                            {c.shutterOpen, c.shutterClose}));
            continue;
        }
        // `c` is captured by value although the loop holds it by reference: the call runs long
        // after the loop has ended, and it still needs the times and the shutter.
        result.push_back({c.name,
                          [samples, c]
                          {
                              // Takes the result the entry writes to. It is dropped, as the row is
                              // about the refusal text and the samples.
                              std::vector<Vorn::ObjectPtr> resampled;
                              VornAppleseed::MotionAlgo::resamplePrimitiveKeys(
                                  raw(samples), c.times, c.shutterOpen, c.shutterClose, resampled);
                          },
                          c.message,
                          {},
                          0,
                          samples});
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(SampleTimesToTheMotionEntry, BadInputTest,
                         testing::ValuesIn(sampleTimeCases(false)), TestUtils::CaseName());
INSTANTIATE_TEST_SUITE_P(SampleTimesToTheResampler, BadInputTest,
                         testing::ValuesIn(sampleTimeCases(true)), TestUtils::CaseName());

// --- Cameras and transforms
// -----------------------------------------------------------------------

std::vector<BadInput> cameraAndTransformCases()
{
    // A sequence holding one key, which a refused call must leave in place.
    const auto sequence = std::make_shared<renderer::TransformSequence>();
    foundation::Transformd identity;
    // A default Imath matrix is the identity, so the key holds the identity transform. Only its
    // time is checked later.
    VornAppleseed::TransformAlgo::makeTransform(Imath::M44f(), identity);
    // 0.25 is none of the times the rows pass (0, 1 and 2), so a key of theirs that replaced this
    // one would be noticed by its time, and one added beside it by the size.
    sequence->set_transform(0.25f, identity);
    // Both rows use the one sequence and this one check. That works in either order, because each
    // row requires the sequence to come out as it went in.
    const auto keptItsKey = [sequence]
    {
        float time = 0.0f;
        foundation::Transformd transform;
        // Tested before the key is read, since get_transform(0) needs a key to exist.
        if (sequence->size() != 1)
            return false;
        sequence->get_transform(0, time, transform);
        return time == 0.25f;
    };
    // One matrix, an identity, against the two and three times of the rows below; the numbers in
    // the expected texts come from these sizes.
    const std::vector<Imath::M44f> oneMatrix(1);

    return {
        {"NullCamera", [] { dispose(VornAppleseed::CameraAlgo::convert(nullptr)); },
         "Camera is null."},
        {"FewerMatricesThanTimes",
         [sequence, oneMatrix]
         {
             // The container type is spelt out here and in the next row because it chooses the
             // overload: one takes the times as a vector, the other as a set.
             VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>{0, 1},
                                                                 oneMatrix, *sequence);
         },
         "TransformAlgo::makeTransformSequence : 2 times but only 1 matrices",
         {},
         0,
         {},
         keptItsKey},
        {"FewerMatricesThanTimeSet",
         [sequence, oneMatrix]
         {
             VornAppleseed::TransformAlgo::makeTransformSequence(std::set<float>{0, 1, 2},
                                                                 oneMatrix, *sequence);
         },
         "TransformAlgo::makeTransformSequence : 3 times but only 1 matrices",
         {},
         0,
         {},
         keptItsKey},
    };
}

INSTANTIATE_TEST_SUITE_P(CamerasAndTransforms, BadInputTest,
                         testing::ValuesIn(cameraAndTransformCases()), TestUtils::CaseName());

std::vector<BadInput> projectionCases()
{
    std::vector<BadInput> result;
    for (const RefusalCases::ProjectionRefusal& c : RefusalCases::ProjectionRefusals)
    {
        // A camera for each row, as the projection is set on it, and setting it beforehand means
        // the comparison copy has the unknown projection too.
        const VornScene::CameraPtr camera = new VornScene::Camera();
        camera->setProjection(c.projection);
        result.push_back({c.name,
                          [camera] { dispose(VornAppleseed::CameraAlgo::convert(camera.get())); },
                          RefusalCases::UnknownProjection,
                          {},
                          0,
                          {camera}});
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(CameraProjections, BadInputTest, testing::ValuesIn(projectionCases()),
                         TestUtils::CaseName());

// --- Shading and entities
// -------------------------------------------------------------------------

BadInput convertNetwork(const char* name, Vorn::ConstObjectPtr input, const std::string& thrown)
{
    // The network travels as a general object pointer so that it can be listed among the row's
    // inputs and compared with its copy.
    return {name,
            [input]
            {
                // Unchecked, so callers must pass a ShaderNetwork or null. Null remains null
                // through the cast.
                dispose(VornAppleseed::ShaderNetworkAlgo::convert(
                    static_cast<const VornScene::ShaderNetwork*>(input.get())));
            },
            thrown,
            {},
            0,
            {input}};
}

std::vector<BadInput> shadingCases()
{
    // Null values in a parameter map are data, not arguments: skipped like an unsupported type.
    const auto withNullValue = std::make_shared<std::map<Vorn::InternedString, Vorn::DataPtr>>(
        std::map<Vorn::InternedString, Vorn::DataPtr>{{"gone", nullptr},
                                                      {"kept", new Vorn::IntData(1)}});
    const auto colours = std::make_shared<renderer::TypedEntityVector<renderer::ColorEntity>>();
    // Takes the name "50%" before the tests run. The call of PercentInEntityName asks for it again
    // and must get "50%_2", with the container then holding two colours.
    VornAppleseed::ColorAlgo::createColorEntity(*colours, Imath::Color3f(1, 0, 0), "50%");
    // An array holding one entry, which a refused parameter must leave as it is.
    const auto params = std::make_shared<renderer::ParamArray>();
    params->insert("held", "1");
    // A container holding one entity, which refused insertions must leave as it is.
    const auto held = std::make_shared<renderer::TypedEntityVector<renderer::ColorEntity>>();
    VornAppleseed::ColorAlgo::createColorEntity(*held, Imath::Color3f(1, 0, 0), "held");

    return {
        {"NullValue",
         []
         { VornAppleseed::ParameterAlgo::dataToString(static_cast<const Vorn::Data*>(nullptr)); },
         "Value is null."},
        {"NulInParameterName",
         [params]
         {
             // The length 3 is given because a string made from the literal alone would end at the
             // NUL and hold just "a". The refusal spells the character as a backslash and a zero,
             // so that the message itself holds no NUL.
             VornAppleseed::ParameterAlgo::setParam(
                 std::string("a\0b", 3), Vorn::IntDataPtr(new Vorn::IntData(1)).get(), *params);
         },
         "Parameter name \"a\\0b\" contains a NUL character.",
         {},
         0,
         {},
         [params] { return ParamArrayTestUtils::entries(*params) == Strings{"held=1"}; }},
        {"NullValuesInAMap",
         [withNullValue]
         {
             // The expectations sit inside the call because the results are what matter here. The
             // null entry "gone" is absent from both, and as the row lists no messages, it must be
             // skipped silently. The shader conversion writes the type before the value, hence
             // "int 1" where the plain one writes "1".
             EXPECT_EQ(ParamArrayTestUtils::entries(
                           VornAppleseed::ParameterAlgo::convertParams(*withNullValue)),
                       Strings{"kept=1"});
             EXPECT_EQ(ParamArrayTestUtils::entries(
                           VornAppleseed::ParameterAlgo::convertShaderParameters(*withNullValue)),
                       Strings{"kept=int 1"});
         },
         NoException},
        {"NulInEntityName",
         [held]
         {
             // The length matters as it does for the parameter name. With one colour still held
             // and no entity id taken, the name must have been refused before a colour was
             // created.
             VornAppleseed::ColorAlgo::createColorEntity(*held, Imath::Color3f(0, 0, 1),
                                                         std::string("a\0b", 3));
         },
         "Colour name \"a\\0b\" contains a NUL character.",
         {},
         0,
         {},
         [held] { return held->size() == 1; }},
        // A '%' in a base name is an ordinary character, never a format directive.
        {"PercentInEntityName",
         [colours]
         { VornAppleseed::ColorAlgo::createColorEntity(*colours, Imath::Color3f(0, 1, 0), "50%"); },
         NoException,
         {},
         1,
         {},
         [colours] { return colours->size() == 2 && colours->get_by_name("50%_2") != nullptr; }},
    };
}

INSTANTIATE_TEST_SUITE_P(Shading, BadInputTest, testing::ValuesIn(shadingCases()),
                         TestUtils::CaseName());

std::vector<BadInput> networkCases()
{
    std::vector<BadInput> result;
    // The network given to the call is also the row's input, so a refusal that altered it on the
    // way would fail the comparison.
    for (const RefusalCases::NetworkRefusal& c : RefusalCases::networkRefusals())
        result.push_back(convertNetwork(c.name, c.network, c.message));
    return result;
}

INSTANTIATE_TEST_SUITE_P(ShaderNetworks, BadInputTest, testing::ValuesIn(networkCases()),
                         TestUtils::CaseName());

// The parameter maps both map conversions refuse, through each; the caller's map stays whole.
std::vector<BadInput>
mapCases(renderer::ParamArray (*convert)(const std::map<Vorn::InternedString, Vorn::DataPtr>&))
{
    // The conversion is a parameter, so that the plain and the shader conversion are held to the
    // same refusals with the same texts.
    std::vector<BadInput> result;
    for (const RefusalCases::MapRefusal& c : RefusalCases::mapRefusals())
    {
        // A copy of the case's map, shared with the call, because the loop's `c` may be gone by
        // the time the call runs. The copy holds pointers to the same values as the original map.
        const auto parameters =
            std::make_shared<std::map<Vorn::InternedString, Vorn::DataPtr>>(c.parameters);
        // The conversion takes the map as const, so it cannot add or drop entries, but the values
        // are reached through pointers and could still be altered. They are therefore listed as
        // inputs. A null among them is passed over by the comparison.
        std::vector<Vorn::ConstObjectPtr> values;
        for (const auto& entry : c.parameters)
            values.push_back(entry.second);
        result.push_back(
            {c.name, [convert, parameters] { convert(*parameters); }, c.thrown, {}, 0, values});
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(PlainParameterMaps, BadInputTest,
                         testing::ValuesIn(mapCases(&VornAppleseed::ParameterAlgo::convertParams)),
                         TestUtils::CaseName());
INSTANTIATE_TEST_SUITE_P(
    OslParameterMaps, BadInputTest,
    testing::ValuesIn(mapCases(&VornAppleseed::ParameterAlgo::convertShaderParameters)),
    TestUtils::CaseName());

// The names insertion refuses, and a null entity, into a container holding "a", which stays so.
// The entity is made beforehand, as a caller makes it, so that the call creates none.
std::vector<BadInput> entityNameCases()
{
    using Colours = renderer::TypedEntityVector<renderer::ColorEntity>;
    using Entity = foundation::auto_release_ptr<renderer::ColorEntity>;
    std::vector<BadInput> result;
    for (const RefusalCases::NameRefusal& c : RefusalCases::nameRefusals())
    {
        // A container for each row, so that an insertion that wrongly succeeded would fail its own
        // row and not the ones after it.
        const auto container = std::make_shared<Colours>();
        VornAppleseed::ColorAlgo::createColorEntity(*container, Imath::Color3f(1, 0, 0), "a");
        // Held through a shared pointer because std::function copies its lambda, while an
        // auto_release_ptr gives its entity away when it is copied. It starts null, and the row
        // about a null entity leaves it so.
        const auto entity = std::make_shared<Entity>();
        if (!c.nullEntity)
        {
            const float grey = 0.5f;
            *entity = renderer::ColorEntityFactory::create("created", renderer::ParamArray(),
                                                           renderer::ColorValueArray(1, &grey));
        }
        // `base` is copied into the lambda, since the loop's `c` does not last until the call. The
        // check afterwards asks for both the size and the name: a new entity would raise the size,
        // and a renamed one would no longer be found as "a".
        result.push_back(
            {c.name,
             [container, entity, base = c.base]
             { VornAppleseed::EntityAlgo::insertEntityWithUniqueName(*container, *entity, base); },
             c.message,
             {},
             0,
             {},
             [container] { return container->size() == 1 && container->get_by_name("a"); }});
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(EntityNames, BadInputTest, testing::ValuesIn(entityNameCases()),
                         TestUtils::CaseName());

// --- Lights and environments
// ---------------------------------------------------------------------

// A conversion into containers that already hold one colour and a scene that already holds an
// environment EDF, its shader and the environment: a refusal leaves all of them as they were.
BadInput convertModel(const char* name, ModelInputCases::Family family,
                      VornScene::ConstShaderPtr shader, const std::string& entityName,
                      const std::string& thrown, Strings messages = {}, size_t entities = 0)
{
    // What the conversion works into, kept together so that one shared pointer carries it from the
    // set-up into the call and on to the check.
    struct Held
    {
        renderer::ColorContainer colours;
        foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    };
    const auto held = std::make_shared<Held>();
    // Its name is "held", like that of the environment below, and the container must still have
    // exactly this one colour after the call, whether it was refused or went on.
    VornAppleseed::ColorAlgo::createColorEntity(held->colours, Imath::Color3f(1, 0, 0), "held");
    // Run while the row is being made, so the three entities it creates are not in the row's
    // count. It gives a refusal something to damage: a conversion that cleared or replaced the old
    // environment before checking its input would be caught.
    VornAppleseed::EnvironmentAlgo::convert(
        ModelInputTestUtils::makeShader("constant_environment_edf", "environment").get(), "held",
        Imath::M44f(), *held->scene);
    // Kept as an address, to tell the old environment from a new one in its place. The scene owns
    // it, and the check holds the scene through `held`.
    const renderer::Environment* environment = held->scene->get_environment();
    return {name,
            [family, shader, entityName, held]
            {
                // The two families differ in where the result goes: a light is returned and has to
                // be disposed of, while an environment is put into the scene, which releases it.
                if (family == ModelInputCases::Family::Light)
                {
                    dispose(VornAppleseed::LightAlgo::convert(shader.get(), entityName,
                                                              Imath::M44f(), held->colours));
                }
                else
                {
                    VornAppleseed::EnvironmentAlgo::convert(shader.get(), entityName, Imath::M44f(),
                                                            *held->scene);
                }
            },
            thrown,
            std::move(messages),
            entities,
            {shader},
            [held, environment, thrown]
            {
                // What a refusal must leave: the one colour, the held environment and its two
                // entities, and no colour, texture or instance of the scene's.
                const renderer::Scene& scene = *held->scene;
                // An environment conversion that goes on changes the scene, so the scene's part of
                // the check applies to refusals alone. The colours are checked either way.
                const bool refused = thrown != NoException;
                return held->colours.size() == 1 &&
                       (!refused ||
                        (scene.environment_edfs().size() == 1 &&
                         scene.environment_shaders().size() == 1 &&
                         scene.get_environment() == environment && scene.colors().empty() &&
                         scene.textures().empty() && scene.texture_instances().empty()));
            }};
}

std::vector<BadInput> modelCases()
{
    std::vector<BadInput> result;
    for (const RefusalCases::ModelRefusal& c : RefusalCases::modelRefusals())
        result.push_back(convertModel(c.name, c.family, c.shader, c.entityName, c.message));

    // Parameters left out are warned about, and the conversion goes on: one light, or an EDF, its
    // shader and the environment.
    using ModelInputTestUtils::makeShader;
    // The parameter is dropped with a warning and not passed on, and the light is made without it,
    // hence the count of 1.
    result.push_back(convertModel(
        "LightParameterOfNoInput", ModelInputCases::Family::Light,
        makeShader("point_light", "light", {{"radius", new Vorn::FloatData(1.0f)}}), "key",
        NoException,
        {"WARNING : LightAlgo::convert : Light \"key\" of model point_light has no input "
         "\"radius\": ignored."},
        1));
    // "sun_theta" is an input this model has, but the value is a string where a number is wanted.
    // The name being known, the text speaks of the kind of value and not of a missing input.
    result.push_back(convertModel(
        "EnvironmentValueOfAnotherKind", ModelInputCases::Family::EnvironmentEDF,
        makeShader("hosek_environment_edf", "environment",
                   {{"sun_theta", new Vorn::StringData("high")}}),
        "sky", NoException,
        {"WARNING : EnvironmentAlgo::convert : Environment \"sky\" input \"sun_theta\" takes a "
         "number (FloatData, DoubleData or IntData), not StringData: left to its default."},
        3));
    return result;
}

INSTANTIATE_TEST_SUITE_P(LightsAndEnvironments, BadInputTest, testing::ValuesIn(modelCases()),
                         TestUtils::CaseName());

// --- Render feedback
// ------------------------------------------------------------------------------

std::vector<BadInput> feedbackCases()
{
    // The members are made in the order they are declared, so the factory must come first: the
    // callback is created from it. Destruction runs the other way, and the callback goes before
    // its factory.
    struct Progress
    {
        foundation::auto_release_ptr<VornAppleseed::ProgressTileCallbackFactory> factory{
            new VornAppleseed::ProgressTileCallbackFactory()};
        foundation::auto_release_ptr<renderer::ITileCallback> callback{factory->create()};
    };
    // Shared by the call and the check, because the point is the count the callback keeps from one
    // to the other.
    const auto progress = std::make_shared<Progress>();

    return {
        // Nothing is counted: the next tile of a four-tile frame still reports a quarter.
        {"NullFrame",
         [progress] { progress->callback->on_tile_end(nullptr, 0, 0); },
         "Frame is null.",
         {},
         0,
         {},
         [progress]
         {
             // A frame of 100 by 100 in tiles of 50 by 50 has 2 x 2 = 4 tiles, so the first
             // counted tile is a quarter. Had the null frame been counted, the check would read
             // 50.0% instead.
             renderer::ParamArray params;
             params.insert("resolution", "100 100");
             params.insert("tile_size", "50 50");
             // Made in the check and not in the call, where it would add to the row's entity count
             // of 0.
             const foundation::auto_release_ptr<renderer::Frame> frame =
                 renderer::FrameFactory::create("beauty", params);
             // Begins after the frame exists, so that the texts hold what the tile reports and
             // nothing from making the frame.
             appleseed_test::GlobalLogCapture log;
             progress->callback->on_tile_end(frame.get(), 0, 0);
             return log.texts() == Strings{"rendering, 25.0% done"};
         }},
        // appleseed may hand a log target null texts; they are no error.
        {"NullLogTexts",
         []
         {
             // The smart pointer calls release(), by which the target deletes itself.
             const foundation::auto_release_ptr<VornAppleseed::VornLogTarget> target(
                 new VornAppleseed::VornLogTarget());
             // Warning maps to the toolkit's own warning level, and the null message is sent as an
             // empty text, so the expected line ends right after the context. File, line and
             // header are ignored by write().
             target->write(foundation::LogMessage::Warning, nullptr, 0, nullptr, nullptr);
         },
         NoException,
         {"WARNING : appleseed : "}},
    };
}

INSTANTIATE_TEST_SUITE_P(Feedback, BadInputTest, testing::ValuesIn(feedbackCases()),
                         TestUtils::CaseName());

// --- Texts under any global locale
// ---------------------------------------------------------------

// Warnings and refusals write their numbers as the classic locale does, whatever the global
// locale: a back-end that set one for its own interface still reads the texts its headers list,
// digits ungrouped and with a decimal point.
TEST(BadInputTexts, ReadAsInTheClassicLocaleUnderAGroupingOne)
{
    // 25 by 20 faces of four corners make 2000 face corners. The number needs four digits, since a
    // smaller one would read the same with grouping as without.
    const VornScene::MeshPrimitivePtr plane = VornScene::MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(0), Imath::V2f(1)), Imath::V2i(25, 20));
    // One value where 2000 are needed, so the warning holds the large number.
    setVariable(plane.get(), "uv", PrimitiveVariable::FaceVarying,
                MeshTestUtils::v2fs({Imath::V2f(0, 0)}));
    // The id 1234 is far beyond the four points and again long enough to be grouped.
    const VornScene::MeshPrimitivePtr farId = makeMesh({3}, {0, 1, 1234}, points(4));
    // Each entry shows another side of number formatting: 0.5 and -1.25 need the decimal point,
    // 1e-7 an exponent, 100000 would be grouped, and 1234567 is shortened to six digits as
    // 1.23457e+06.
    const Imath::M44f matrix(0.5f, -1.25f, 1e-7f, 100000, 1234567, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0, 0,
                             3);
    const VornScene::CurvesPrimitivePtr oddBasis =
        CurvesTestUtils::makeCurves({4}, Vorn::CubicBasisf(matrix, 2), CurvesTestUtils::wave(4));
    const VornScene::CurvesPrimitivePtr hair =
        CurvesTestUtils::makeCurves({4}, Vorn::CubicBasisf::bSpline(), CurvesTestUtils::wave(4));

    // Set after the inputs are made and kept to the end of the test, so the conversions below run
    // under it. The std::locale takes ownership of the new facet and deletes it with its last
    // copy.
    const test_locale::GlobalLocale grouping(
        std::locale(std::locale::classic(), new test_locale::GroupingNumpunct()));
    TestUtils::CapturedMessages captured;
    dispose(VornAppleseed::ObjectAlgo::convert(plane.get()));
    // The same curves three times, as only the times matter. The shutter's middle is 1250: 1234.5
    // is 15.5 away from it, 0 is 1250 away and 3000 is 1750 away, so sample 1 is kept and its time
    // shows both a thousands digit and a decimal point.
    dispose(VornAppleseed::ObjectAlgo::convert({hair.get(), hair.get(), hair.get()},
                                               {0.0f, 1234.5f, 3000.0f}, 0.0f, 2500.0f));
    // Both warnings in the order of the two conversions. They are compared before the refusals
    // below, which are judged by their exception texts.
    EXPECT_EQ(captured.lines(),
              (Strings{MeshTestUtils::meshWarning("Variable \"uv\" has 1 values where 2000 are "
                                                  "needed - not generating uvs."),
                       curvesWarning("Curves are not deformation-blurred: only motion sample 1 "
                                     "(time 1234.5, the nearest the shutter's middle) is "
                                     "converted.")}));
    EXPECT_EQ(
        TestUtils::exceptionText([&] { dispose(VornAppleseed::ObjectAlgo::convert(farId.get())); }),
        "MeshPrimitive vertex id 1234 is out of range: \"P\" primitive variable has 4 "
        "values.");
    // The step of 2 is what makes the basis unsupported in an earlier row too; here the odd matrix
    // is along for its numbers, each of which must come out in classic form.
    EXPECT_EQ(TestUtils::exceptionText(
                  [&] { dispose(VornAppleseed::ObjectAlgo::convert(oddBasis.get())); }),
              "CurvesPrimitive has an unsupported basis: step 2, matrix [0.5 -1.25 1e-07 100000; "
              "1.23457e+06 0 0 0; 0 0 0 0; 0.1 0 0 3].");
}

} // namespace
