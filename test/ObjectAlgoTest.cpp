// Tests of ObjectAlgo.

#include "VornAppleseed/ObjectAlgo.h"

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "CurvesTestUtils.h"
#include "MeshRefusalCases.h"
#include "MeshTestUtils.h"
#include "SampleTimeCases.h"

#include "VornScene/Camera.h"
#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using foundation::auto_release_ptr;
using renderer::GVector3;
using renderer::MeshObject;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// The mesh object made from `object`, or null when convert() did not make a mesh object.
auto_release_ptr<MeshObject> asMeshObject(renderer::Object* object)
{
    // A null argument gives an empty pointer, so a caller may pass on the null left behind by a
    // conversion that threw.
    return auto_release_ptr<MeshObject>(dynamic_cast<MeshObject*>(object));
}

// One object with the two answers expected of ObjectAlgo: whether it is supported, and what
// converting it gives. The object is held as a function, so that it is built inside the test that
// uses it and not when the table is.
struct SupportCase
{
    const char* name;
    std::function<Vorn::ObjectPtr()> object;
    // Independent of `message`: a mesh without "P" is supported by its type and yet refused by
    // convert().
    bool supported;
    // What convert() throws; null: it makes the mesh object.
    const char* message;
};

// Runs isPrimitiveSupported() and the single-object convert() on the same object, so that the two
// cannot drift apart unnoticed.
class ObjectAlgoSupport : public testing::TestWithParam<SupportCase>
{
};

// The meshes it converts, then the objects that are not meshes.
std::vector<SupportCase> supportCases()
{
    // Rows with a null message are also checked for a name, 6 vertices and 4 triangles by the test
    // body, so a new row that converts needs a mesh of that shape.
    std::vector<SupportCase> result = {
        {"Mesh", [] { return Vorn::ObjectPtr(scaledMesh(1)); }, true, nullptr},
        {"DerivedMesh", [] { return countingMesh(1); }, true, nullptr},
        // Supported, but the mesh conversion's own message passes through.
        {"MeshWithoutP",
         []
         {
             const MeshPrimitivePtr mesh = twoTriangles();
             // Clearing the variables leaves the faces as they were, so the refusal comes from the
             // lookup of "P" and not from the topology.
             mesh->variables.clear();
             return Vorn::ObjectPtr(mesh);
         },
         true,
         "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    };
    for (const RefusalCases::ObjectCase& c : RefusalCases::notMeshes())
    {
        // One text serves for every object that is not a mesh, and the same rows must be reported
        // as unsupported.
        result.push_back({c.name, c.object, false, RefusalCases::UnsupportedByTheObjectEntry});
    }
    return result;
}

} // namespace

TEST_P(ObjectAlgoSupport, SupportedObjectsConvertToMeshObjects)
{
    const SupportCase& c = GetParam();
    const Vorn::ObjectPtr object = c.object();
    EXPECT_EQ(VornAppleseed::ObjectAlgo::isPrimitiveSupported(object.get()), c.supported);

    // Stays null when convert() throws, because the assignment inside the lambda is then never
    // reached.
    renderer::Object* converted = nullptr;
    const std::string message =
        exceptionText([&] { converted = VornAppleseed::ObjectAlgo::convert(object.get()); });
    // Takes ownership before any check, so that a mesh object made by a row that should have been
    // refused is still released on the early return below.
    const auto meshObject = asMeshObject(converted);
    if (c.message)
    {
        EXPECT_EQ(message, c.message);
        // A refused row has no mesh object to look at, so it ends once its text is compared.
        return;
    }
    EXPECT_EQ(message, "<no exception>");
    ASSERT_TRUE(meshObject);
    EXPECT_STREQ(meshObject->get_name(), "mesh");
    // Both converting rows are built with scale 1 and share this shape: 6 vertices, and 4
    // triangles from the faces.
    EXPECT_EQ(meshObject->get_vertex_count(), 6u);
    EXPECT_EQ(meshObject->get_triangle_count(), 4u);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoSupport, testing::ValuesIn(supportCases()), CaseName());

// --- Motion samples ----------------------------------------------------------------------------

namespace
{

// Sample times and a shutter, with the decision expected of convert(): use the samples as they
// are, or resample them to evenly spaced keys over the shutter.
struct TimingCase
{
    const char* name;
    std::vector<float> times;
    float shutterOpen, shutterClose;
    // Observed through the number of mesh copies made, since resampling has to copy samples and a
    // direct conversion does not.
    bool resampled;
    // The poses after the base, one fewer than the keys. The number of keys can differ from the
    // number of samples: three samples in ThreeTimes give 3 segments, which is 4 keys, while two
    // resampled samples still give 1 segment.
    size_t segments;
    // The scale of the key at the shutter's close when it is a blend; 0: a copy of the last
    // sample.
    float blendedCloseScale = 0;
};

// Sample `i` has scale i + 1, so the poses of the result tell which samples, or which blend, they
// came from.
class ObjectAlgoTiming : public testing::TestWithParam<TimingCase>
{
};

// An end of the samples fits when the ratio of shutter time to sample time is near 1, as 100 /
// 99.5 = 1.005 is; around zero a fixed limit of 0.01 decides. The blended row mixes scale 1 at
// time 0 with scale 2 at time 101.5, so at 100 the scale is 1 + 100 / 101.5, about 1.985. No row
// opens its shutter after the first sample time, because the test expects the base to be sample 0
// unchanged.
const TimingCase TimingCases[] = {
    {"EndsExact", {0, 1}, 0, 1, false, 1},
    {"SingleSampleAtAClosedShutter", {0}, 0, 0, false, 0},
    {"LastTimeJustWithinTolerance", {0, 99.5f}, 0, 100, false, 1},
    {"LastTimeBelowTolerance", {0, 99}, 0, 100, true, 1},
    // Not symmetric: 100 / 101 is within 0.99 where 100 / 99 is above 1.01.
    {"LastTimeAboveWithinTolerance", {0, 101}, 0, 100, false, 1},
    // 100 / 101.5 is below 0.99: the key at the close is the blend 100 / 101.5 of the way.
    {"LastTimeAboveBeyondTolerance", {0, 101.5f}, 0, 100, true, 1, 1 + 100 / 101.5f},
    {"FirstTimeAtTheAbsoluteLimit", {0.01f, 1}, 0, 1, true, 1},
    {"FirstTimeBelowTheAbsoluteLimit", {0.0099f, 1}, 0, 1, false, 1},
    // A sample time of exactly zero is judged by the shutter time's magnitude alone, strictly.
    {"CloseBelowTheAbsoluteLimitOfALastTimeOfZero", {-1, 0}, -1, 0.0099f, false, 1},
    {"CloseAtTheAbsoluteLimitOfALastTimeOfZero", {-1, 0}, -1, 0.01f, true, 1},
    {"FirstTimeOfOppositeSign", {0.25f, 0.75f}, -0.25f, 0.75f, true, 1},
    {"EndsOutsideTheSamples", {0.2f, 0.8f}, 0, 1, true, 1},
    {"EvenSpacing", {0, 1 / 3.0f, 2 / 3.0f, 1}, 0, 1, false, 3},
    {"UnevenSpacing", {0, 0.1f, 0.5f, 1}, 0, 1, true, 3},
    {"ThreeTimes", {-0.25f, 0, 0.25f}, -0.25f, 0.25f, true, 3},
    // A single sample away from the shutter: one copy of it, a static mesh.
    {"SingleSampleOutsideTheShutter", {0.5f}, 0, 1, true, 0},
};

} // namespace

TEST_P(ObjectAlgoTiming, SamplesAreResampledOnlyWhenTheTimesDoNotFit)
{
    const TimingCase& c = GetParam();
    std::vector<Vorn::ObjectPtr> samples;
    for (size_t i = 0; i < c.times.size(); ++i)
    {
        // Scales start at 1, so that no sample collapses to the origin and each differs from the
        // others.
        samples.push_back(countingMesh(float(i + 1)));
    }
    // The counter is shared by all counting meshes, so it is reset after the samples are built and
    // just before the conversion: what it holds afterwards was copied by convert().
    CountingMesh::copies() = 0;

    const auto meshObject = asMeshObject(
        VornAppleseed::ObjectAlgo::convert(raw(samples), c.times, c.shutterOpen, c.shutterClose));

    ASSERT_TRUE(meshObject);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    // Zero copies means that the samples went straight to the mesh conversion; a single copy is
    // enough to show resampling, as with one sample outside the shutter.
    EXPECT_EQ(CountingMesh::copies() != 0, c.resampled);
    EXPECT_EQ(meshObject->get_motion_segment_count(), c.segments);
    // Vertex 1 is (1, 2, 3) scaled by the sample number + 1.
    EXPECT_EQ(meshObject->get_vertex(1), GVector3(1, 2, 3));
    // Static results have no pose to read: with 0 segments, `c.segments - 1` would wrap around to
    // a huge index.
    if (c.segments != 0 && c.blendedCloseScale == 0)
    {
        // The last sample's scale equals the number of samples. ThreeTimes has three, so its last
        // pose holds vertex 1 at (3, 6, 9).
        const float last = float(c.times.size());
        EXPECT_EQ(meshObject->get_vertex_pose(1, c.segments - 1),
                  GVector3(last, 2 * last, 3 * last));
    }
    else if (c.segments != 0)
    {
        // The base is not counted among the poses, so the key at the shutter's close is pose
        // `segments - 1`. A blend is rounded, hence the comparison within a few floats instead of
        // an exact one.
        const GVector3 pose = meshObject->get_vertex_pose(1, c.segments - 1);
        EXPECT_FLOAT_EQ(pose.x, c.blendedCloseScale);
        EXPECT_FLOAT_EQ(pose.y, 2 * c.blendedCloseScale);
        EXPECT_FLOAT_EQ(pose.z, 3 * c.blendedCloseScale);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoTiming, testing::ValuesIn(TimingCases), CaseName());

// Checks the values of the inner keys, where ObjectAlgoTiming looks at the base and the last pose
// alone.
TEST(ObjectAlgoMotion, ResampledKeysAreBlendsOfTheSamples)
{
    // The worked case: shutter and times (-0.25, 0, 0.25) give keys at -1/12, 1/12 and 0.25.
    const std::vector<Vorn::ObjectPtr> samples = {scaledMesh(0), scaledMesh(3), scaledMesh(6)};

    const auto meshObject = asMeshObject(
        VornAppleseed::ObjectAlgo::convert(raw(samples), {-0.25f, 0, 0.25f}, -0.25f, 0.25f));

    ASSERT_EQ(meshObject->get_motion_segment_count(), 3u);
    // The base is the key at the shutter's opening, -0.25, where sample 0 has scale 0 and puts
    // every vertex at the origin.
    EXPECT_EQ(meshObject->get_vertex(1), GVector3(0, 0, 0));
    // The key at -1/12 is (1/6) / 0.25 = 2/3 of the way from scale 0 to 3, which is 2; the key at
    // 1/12 is 1/3 of the way from 3 to 6, which is 4; the last key is sample 2 itself, 6.
    const float expected[] = {2, 4, 6};
    for (size_t key = 0; key < 3; ++key)
    {
        const GVector3 pose = meshObject->get_vertex_pose(1, key);
        // Vertex 1 is (1, 2, 3) times the scale, so x is the scale and z three times it. The key
        // times are thirds, which floats do not hold exactly, hence the tolerance.
        EXPECT_NEAR(pose.x, expected[key], 1e-5f) << "key " << key;
        EXPECT_NEAR(pose.z, 3 * expected[key], 1e-5f) << "key " << key;
    }
}

namespace
{

// Sets of samples that cannot be joined into one moving mesh, from the table shared with other
// refusal tests.
class ObjectAlgoMotionErrors : public testing::TestWithParam<RefusalCases::MotionRefusal>
{
};

} // namespace

TEST_P(ObjectAlgoMotionErrors, ThrowBeforeAnythingIsCreated)
{
    const RefusalCases::MotionRefusal& c = GetParam();
    // Built outside the counted call, so that the count covers the conversion alone.
    const std::vector<Vorn::ObjectPtr> samples = c.samples();
    std::string message;
    const auto created = entitiesCreatedBy(
        [&]
        {
            // The exception is caught inside the counted call, which therefore returns normally
            // and can hand back its count.
            message = exceptionText(
                [&] {
                    VornAppleseed::ObjectAlgo::convert(raw(samples), c.times, c.shutterOpen,
                                                       c.shutterClose);
                });
        });
    EXPECT_EQ(message, c.message);
    // A count of zero proves the order of work: the samples are checked before any renderer entity
    // is made, so a refusal has nothing to undo.
    EXPECT_EQ(created, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoMotionErrors,
                         testing::ValuesIn(RefusalCases::motionRefusals()), CaseName());

TEST(ObjectAlgoMotion, AKeyFailureAfterResamplingLeavesNothing)
{
    // The copy made for the shutter's close has no "N" while the base has normals; the key is
    // refused before a mesh object is made, and the resampled samples must be dropped (the leak
    // checker sees them).
    const MeshPrimitivePtr first = twoTriangles();
    // The base alone gets normals, one for each of its 4 points; the other two samples are left
    // without.
    setVariable(first.get(), "N", PrimitiveVariable::Vertex, v3fs(points(4)));
    // Three samples need resampling even when evenly spaced: they become four keys, at 0, 1/3, 2/3
    // and 1. This is what makes the failure come after the resampling and not before it.
    const std::vector<Vorn::ObjectPtr> samples = {first, twoTriangles(), twoTriangles()};
    std::string message;
    const auto created = entitiesCreatedBy(
        [&]
        {
            message = exceptionText(
                [&] {
                    VornAppleseed::ObjectAlgo::convert(raw(samples), {0, 0.5f, 1}, 0, 1);
                });
        });
    EXPECT_EQ(message, "MeshPrimitive missing normals in motion sample.");
    EXPECT_EQ(created, 0u);
}

namespace
{

using SampleTimeCases::SampleTimeErrorCase;

// Times or shutters that convert() must refuse whatever the samples hold.
class ObjectAlgoSampleTimeErrors : public testing::TestWithParam<SampleTimeErrorCase>
{
};

} // namespace

// Runs every row twice, with meshes and with curves, since both kinds pass through the same entry
// point and must be refused alike.
TEST_P(ObjectAlgoSampleTimeErrors, ThrowBeforeAnythingIsCreated)
{
    const SampleTimeErrorCase& c = GetParam();
    // Samples of curves are checked with the same texts as samples of meshes.
    std::vector<Vorn::ObjectPtr> curves;
    for (size_t i = 0; i < c.samples; ++i)
    {
        // One curve of 4 vertices with matching points, so that nothing but the times can be the
        // reason for a refusal.
        curves.push_back(CurvesTestUtils::makeCurves({4}, Vorn::CubicBasisf::bSpline(),
                                                     CurvesTestUtils::wave(4)));
    }
    for (const std::vector<Vorn::ObjectPtr>& samples : {SampleTimeCases::meshes(c.samples), curves})
    {
        std::string message;
        const auto created = entitiesCreatedBy(
            [&]
            {
                message = exceptionText(
                    [&] {
                        VornAppleseed::ObjectAlgo::convert(raw(samples), c.times, c.shutterOpen,
                                                           c.shutterClose);
                    });
            });
        // The vectors compare equal when they hold the same object pointers, which tells the round
        // with the curves from the one with the meshes in the failure text.
        EXPECT_EQ(message, c.message) << (samples == curves ? "curves" : "meshes");
        EXPECT_EQ(created, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoSampleTimeErrors,
                         testing::ValuesIn(SampleTimeCases::sampleTimeErrorCases()), CaseName());

// The span from -max to max is twice the largest float, which is infinity in single precision. A
// blend factor worked out from it would be zero or not a number, so the factor has to be found
// without that span.
TEST(ObjectAlgoMotion, TimesWhoseSpanOverflowsGiveFinitePoses)
{
    // Both samples stand at (1, 2, 3): every pose between them must too.
    const float largest = std::numeric_limits<float>::max();
    // All three points coincide in both samples, so a finite factor gives back the same point
    // whatever its value, and a factor that is not a number shows at once.
    const MeshPrimitivePtr still = makeMesh({3}, {0, 1, 2}, std::vector<Imath::V3f>(3, {1, 2, 3}));
    const std::vector<Vorn::ObjectPtr> samples = {still, still->copy()};

    // The shutter lies inside the samples' times, so both keys are blends: the base at 0 is
    // halfway, and the key at 3e38 about 0.94 of the way.
    const auto meshObject = auto_release_ptr<MeshObject>(static_cast<MeshObject*>(
        VornAppleseed::ObjectAlgo::convert(raw(samples), {-largest, largest}, 0, 3e38f)));

    ASSERT_EQ(meshObject->get_motion_segment_count(), 1u);
    for (size_t i = 0; i < 3; ++i)
    {
        // The base is checked as well as the pose, because it too comes from a blend across the
        // overflowing span.
        EXPECT_EQ(meshObject->get_vertex(i), GVector3(1, 2, 3));
        EXPECT_EQ(meshObject->get_vertex_pose(i, 0), GVector3(1, 2, 3));
    }
}

namespace
{

// Sample `i` of a deforming twoQuads(): positions, directions and texture coordinates of its own
// that do not blend to round numbers.
MeshPrimitivePtr deformedQuads(size_t i, bool faceVaryingNormals, bool tangents)
{
    // Two quads have 6 vertices and 8 face corners, the two sizes used for the variables below.
    const MeshPrimitivePtr mesh = twoQuads();
    // Gives 0.1, 0.47 and 0.84 for the first three samples. Starting above zero keeps sample 0
    // from being a plain, undeformed twoQuads().
    const float shift = 0.1f + 0.37f * float(i);
    std::vector<Imath::V3f> p = points(6);
    std::vector<Imath::V3f> directions;
    for (size_t v = 0; v < 8; ++v)
    {
        // One direction for each face corner. The x of the first is `shift` itself, which is above
        // zero, and the others grow from there, so none has zero length.
        directions.emplace_back(0.3f * float(v) + shift, 1.7f - shift, 0.9f * shift);
    }
    for (Imath::V3f& point : p)
    {
        // Scales and moves the points by amounts that depend on the sample, so that rounding in
        // the blend would differ if it were computed another way.
        point = point * (1.3f + shift) + Imath::V3f(shift, -shift, 0.7f);
    }
    setVariable(mesh.get(), "P", PrimitiveVariable::Vertex, v3fs(p));
    if (faceVaryingNormals)
    {
        setVariable(mesh.get(), "N", PrimitiveVariable::FaceVarying, v3fs(directions));
    }
    else
    {
        // Vertex normals need one value for each of the 6 vertices, so the last two directions are
        // left out.
        setVariable(mesh.get(), "N", PrimitiveVariable::Vertex,
                    v3fs({directions.begin(), directions.begin() + 6}));
    }
    if (tangents)
    {
        // Reads the directions backwards, from 7 down to 2, so that a vertex's tangent differs
        // from its normal and a mix-up of the two would be seen.
        setVariable(mesh.get(), "uTangent", PrimitiveVariable::Vertex,
                    v3fs({directions.rbegin(), directions.rbegin() + 6}));
    }
    // One pair for each of the 8 face corners, three of them moved with the sample, so that
    // texture coordinates are part of what a blend changes.
    setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying,
                v2fs({{0, 0}, {shift, 0}, {1, shift}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, shift}}));
    return mesh;
}

// The number of times also sets the number of samples; the two flags choose which variables
// deformedQuads() gives them.
struct ResamplingCase
{
    const char* name;
    std::vector<float> times;
    float shutterOpen, shutterClose;
    bool faceVaryingNormals;
    bool tangents;
    // Applied to the samples before conversion, to make a blend the toolkit keeps or refuses.
    std::function<void(std::vector<MeshPrimitivePtr>&)> alter;
};

// Compares the path through ObjectAlgo with the two steps it must be equal to: resampling the
// meshes, then converting the result.
class ObjectAlgoResampling : public testing::TestWithParam<ResamplingCase>
{
};

// Most rows use times (0, 0.3, 1) with a shutter from 0 to 1, giving keys at 0, 1/3, 2/3 and 1.
// Both inner keys fall between samples 1 and 2, with factors of about 0.048 and 0.524. Altering
// sample 1 or 2 therefore reaches both inner blends, while the base stays a copy of sample 0.
const ResamplingCase ResamplingCases[] = {
    {"UnevenThreeToFour", {0, 0.3f, 1}, 0, 1, false, false, nullptr},
    {"FaceVaryingNormalsAndTangents", {0, 0.3f, 1}, 0, 1, true, true, nullptr},
    {"FiveToEight", {0, 0.1f, 0.45f, 0.5f, 1}, 0, 1, true, true, nullptr},
    // The samples lie inside the shutter: the first and last keys copy the end samples.
    {"EndCopies", {0.2f, 0.5f, 0.8f}, 0, 1, true, false, nullptr},
    // A key at a sample's own time blends towards it at x = 1, which need not give it exactly.
    {"BlendsAtXOneAtInnerTimes", {0, 1 / 3.0f, 0.5f, 1}, 0, 1, true, true, nullptr},
    {"OverflowingSpans", {-3e38f, 0, 3e38f}, -3e38f, 3e38f, true, true, nullptr},
    // The first key falls between two samples, so the base itself is a blend.
    {"BaseIsABlend", {0, 0.3f, 1}, 0.1f, 1, true, true, nullptr},
    {"NormalsOfAnotherInterpolationAreKept",
     {0, 0.3f, 1},
     0,
     1,
     false,
     true,
     [](std::vector<MeshPrimitivePtr>& s)
     { setVariable(s[1].get(), "N", PrimitiveVariable::Varying, v3fs(points(6))); }},
    {"NextSampleWithoutTangents",
     {0, 0.3f, 1},
     0,
     1,
     false,
     true,
     [](std::vector<MeshPrimitivePtr>& s) { s[2]->variables.erase("uTangent"); }},
    {"TangentsIndexedDifferently",
     {0, 0.3f, 1},
     0,
     1,
     false,
     true,
     [](std::vector<MeshPrimitivePtr>& s) {
         // Same values as before, since the indices count straight through the 6 vertices; what
         // differs from the neighbouring samples is the presence of indices.
         s[1]->variables["uTangent"].indices = ints({0, 1, 2, 3, 4, 5});
     }},
    {"TexCoordsOfAnotherSizeCannotBlend",
     {0, 0.3f, 1},
     0,
     1,
     true,
     true,
     [](std::vector<MeshPrimitivePtr>& s) {
         // A single pair against the 8 of the other samples, so there is no value to blend with
         // for most corners.
         setVariable(s[1].get(), "uv", PrimitiveVariable::FaceVarying, v2fs({{0, 0}}));
     }},
    {"OtherFacesCannotBlend",
     {0, 0.3f, 1},
     0,
     1,
     true,
     true,
     [](std::vector<MeshPrimitivePtr>& s)
     {
         // Takes over sample 2's variables, so every variable still matches in size and
         // interpolation and the faces alone differ: two triangles instead of two quads.
         MeshPrimitivePtr other = makeMesh({3, 3}, {0, 1, 2, 0, 2, 3}, points(6));
         other->variables = s[2]->variables;
         // Replaces the pointer in the list instead of changing the mesh, which is why `alter`
         // takes the list by reference.
         s[2] = other;
     }},
    {"MissingNormalsInABlend",
     {0, 0.3f, 1},
     0,
     1,
     true,
     true,
     [](std::vector<MeshPrimitivePtr>& s) { s[1]->variables.erase("N"); }},
    {"NotFiniteNormalsInABlend",
     {0, 0.3f, 1},
     0,
     1,
     false,
     true,
     [](std::vector<MeshPrimitivePtr>& s)
     {
         std::vector<Imath::V3f> normals = points(6);
         // One component is enough to spoil the blended normal of vertex 0 in both inner keys.
         normals[0].x = std::numeric_limits<float>::quiet_NaN();
         setVariable(s[1].get(), "N", PrimitiveVariable::Vertex, v3fs(normals));
     }},
};

} // namespace

// Outcomes are compared in three parts: the exception text, the warnings and the mesh object. A
// row may thus end in a refusal or a warning, as long as both paths agree on it.
TEST_P(ObjectAlgoResampling, KeysAreThoseOfConvertingTheResampledMeshes)
{
    const ResamplingCase& c = GetParam();
    std::vector<MeshPrimitivePtr> meshes;
    for (size_t i = 0; i < c.times.size(); ++i)
    {
        meshes.push_back(deformedQuads(i, c.faceVaryingNormals, c.tangents));
    }
    if (c.alter)
    {
        c.alter(meshes);
    }
    // Taken after `alter`, which may have put other meshes into the list; an earlier copy would
    // still point to the old ones.
    const std::vector<Vorn::ObjectPtr> samples(meshes.begin(), meshes.end());

    std::string referenceError;
    auto_release_ptr<MeshObject> reference;
    CapturedMessages referenceMessages;
    referenceError = exceptionText(
        [&]
        {
            // Owns the resampled meshes for as long as the reference conversion reads them, and
            // drops them when the lambda ends, also after an exception.
            std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
            VornAppleseed::MotionAlgo::resamplePrimitiveKeys(raw(samples), c.times, c.shutterOpen,
                                                             c.shutterClose, resampled);
            reference.reset(VornAppleseed::MeshAlgo::convert(resampled));
        });
    // Read before the second conversion starts, so that none of its warnings can be counted as the
    // reference's.
    const std::vector<std::string> referenceWarnings = referenceMessages.lines();
    std::string error;
    auto_release_ptr<MeshObject> converted;
    CapturedMessages messages;
    error = exceptionText(
        [&]
        {
            converted = asMeshObject(VornAppleseed::ObjectAlgo::convert(
                raw(samples), c.times, c.shutterOpen, c.shutterClose));
        });

    EXPECT_EQ(error, referenceError);
    EXPECT_EQ(messages.lines(), referenceWarnings);
    // A refusal leaves both pointers empty, and the comparison below is then skipped.
    ASSERT_EQ(bool(converted), bool(reference));
    if (reference)
    {
        // Guards the rows themselves: with a static mesh, the comparison would pass without having
        // looked at a single pose.
        EXPECT_GT(reference->get_motion_segment_count(), 0u);
        expectIdenticalMeshObjects(*converted, *reference);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoResampling, testing::ValuesIn(ResamplingCases),
                         CaseName());

// The sample numbers in a warning count the resampled keys, here four, and not the three samples
// that the caller passed in.
TEST(ObjectAlgoMotion, WarningsNameTheResampledSample)
{
    // Sample 1 of three at (0, 0.3, 1) holds a normal that is not a number: the keys at 1/3 and
    // 2/3 blend it, and are resampled samples 1 and 2.
    std::vector<MeshPrimitivePtr> meshes;
    for (size_t i = 0; i < 3; ++i)
    {
        meshes.push_back(deformedQuads(i, false, false));
    }
    std::vector<Imath::V3f> normals = points(6);
    // Normal 0 alone is spoilt, hence "1 of 6" in both warnings: blending passes it on at the same
    // vertex and adds no others.
    normals[0].x = std::numeric_limits<float>::quiet_NaN();
    setVariable(meshes[1].get(), "N", PrimitiveVariable::Vertex, v3fs(normals));
    const std::vector<Vorn::ObjectPtr> samples(meshes.begin(), meshes.end());
    CapturedMessages messages;

    const auto meshObject =
        asMeshObject(VornAppleseed::ObjectAlgo::convert(raw(samples), {0, 0.3f, 1}, 0, 1));

    ASSERT_TRUE(meshObject);
    // Keys 0 and 3 copy the samples at the ends, whose normals are finite, so exactly two warnings
    // are expected, in key order.
    EXPECT_EQ(messages.lines(),
              (std::vector<std::string>{
                  meshWarning("Variable \"N\" of motion sample 1 has values that are not finite "
                              "- 1 of 6 normals stored as unit directions."),
                  meshWarning("Variable \"N\" of motion sample 2 has values that are not finite "
                              "- 1 of 6 normals stored as unit directions.")}));
}

// --- Curves ------------------------------------------------------------------------------------

namespace
{

using CurvesTestUtils::curvesWarning;
using CurvesTestUtils::DerivedCurves;
using CurvesTestUtils::expectIdenticalCurveObjects;
using VornScene::CurvesPrimitive;
using VornScene::CurvesPrimitivePtr;

// B-spline curves of 4 and 5 vertices whose "P" is scaled by `scale`, with Vertex widths, so that
// each sample is its own.
CurvesPrimitivePtr scaledCurves(float scale,
                                const Vorn::CubicBasisf& basis = Vorn::CubicBasisf::bSpline(),
                                bool periodic = false, std::vector<int> counts = {4, 5})
{
    // Nine points, to go with counts that add up to nine: 4 + 5 by default, or 5 + 4.
    std::vector<Imath::V3f> p = CurvesTestUtils::wave(9);
    for (Imath::V3f& point : p)
        point *= scale;
    const CurvesPrimitivePtr curves =
        CurvesTestUtils::makeCurves(std::move(counts), basis, p, periodic);
    // One width for each of the nine vertices, the same at every scale, so samples differ in "P"
    // alone.
    setVariable(curves.get(), "width", PrimitiveVariable::Vertex,
                floats({0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f}));
    return curves;
}

// The counterpart of asMeshObject(): empty when the conversion made something other than a curve
// object.
auto_release_ptr<renderer::CurveObject> asCurveObject(renderer::Object* object)
{
    return auto_release_ptr<renderer::CurveObject>(dynamic_cast<renderer::CurveObject*>(object));
}

} // namespace

// Every overload of convert() must give what the direct curve conversion gives, for curves and for
// a type derived from them.
TEST(ObjectAlgoCurves, CurvesConvertToCurveObjectsWithOrWithoutOptions)
{
    const CurvesPrimitivePtr curves = scaledCurves(1);
    const Vorn::ObjectPtr derived = new DerivedCurves(*curves);
    EXPECT_TRUE(VornAppleseed::ObjectAlgo::isPrimitiveSupported(curves.get()));
    EXPECT_TRUE(VornAppleseed::ObjectAlgo::isPrimitiveSupported(derived.get()));
    const auto expected = CurvesTestUtils::convertCurves(curves.get());

    const auto converted = asCurveObject(VornAppleseed::ObjectAlgo::convert(curves.get()));
    ASSERT_TRUE(converted);
    EXPECT_STREQ(converted->get_name(), "curves");
    expectIdenticalCurveObjects(*converted, *expected);
    expectIdenticalCurveObjects(*asCurveObject(VornAppleseed::ObjectAlgo::convert(derived.get())),
                                *expected);

    // Subdivision concerns meshes only; its options are still checked.
    VornAppleseed::SubdivisionOptions options;
    // A level that a mesh would accept; for curves it must leave the result unchanged.
    options.level = 2;
    expectIdenticalCurveObjects(
        *asCurveObject(VornAppleseed::ObjectAlgo::convert(curves.get(), options)), *expected);
    // The overload with sample times, given one sample: no choice between samples is needed.
    expectIdenticalCurveObjects(
        *asCurveObject(VornAppleseed::ObjectAlgo::convert({curves.get()}, {0}, 0, 1, options)),
        *expected);
    // One above the highest level, 8. It is refused even though the curves would not use it.
    options.level = 9;
    EXPECT_EQ(exceptionText([&] { VornAppleseed::ObjectAlgo::convert(curves.get(), options); }),
              "Subdivision level 9 is outside 0 to 8.");
}

namespace
{

// Times and a shutter, with the index of the one sample that convert() must pick for curves.
struct CurveSamplesCase
{
    const char* name;
    std::vector<float> times;
    float shutterOpen, shutterClose;
    size_t chosen;
    // The time the warning names; empty: no warning (a single sample).
    std::string time;
};

class ObjectAlgoCurveSamples : public testing::TestWithParam<CurveSamplesCase>
{
};

// The middle of the shutter decides, and on a tie the earlier sample wins: times 0 and 1 are both
// 0.5 away from 0.5, which gives sample 0. A middle outside the samples takes the end nearest to
// it: for a shutter from 1.5 to 3.5 it is 2.5, and the sample at 2 is chosen. Swapping open and
// close does not move the middle.
const CurveSamplesCase CurveSamplesCases[] = {
    {"MiddleSample", {0, 0.5f, 1}, 0, 1, 1, "0.5"},
    {"TwoAsNearGiveTheEarlier", {0, 1}, 0, 1, 0, "0"},
    {"InnerSamplesAsNear", {0, 0.25f, 0.75f, 1}, 0, 1, 1, "0.25"},
    {"UnevenTimesAreNotResampled", {0, 0.1f, 0.2f}, 0, 1, 2, "0.2"},
    {"ShutterPastTheSamples", {0, 1, 2}, 1.5f, 3.5f, 2, "2"},
    {"ReversedShutter", {0, 0.4f, 1}, 1, 0, 1, "0.4"},
    // The middle, 0, is found without the shutter's span, which overflows a float.
    {"ShutterOfTheWholeFloatRange", {-3e38f, 1, 3e38f}, -3e38f, 3e38f, 1, "1"},
    // The middle, 2.5e38, is found without the shutter's sum, which overflows a float: there
    // every distance would be infinite, and the first sample chosen.
    {"ShutterBeyondHalfTheFloatRange", {0, 2.5e38f}, 2e38f, 3e38f, 1, "2.5e+38"},
    {"OneSampleIsConvertedWithoutAWord", {0.7f}, 0, 1, 0, ""},
};

} // namespace

TEST_P(ObjectAlgoCurveSamples, TheSampleNearestTheShutterMiddleIsConverted)
{
    const CurveSamplesCase& c = GetParam();
    std::vector<Vorn::ObjectPtr> samples;
    for (size_t i = 0; i < c.times.size(); ++i)
        samples.push_back(scaledCurves(float(i + 1)));
    // Only the chosen sample is read: the others' widths would be warned about.
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // One negative width where nine are needed: a conversion that read this sample would add a
        // warning and fail the comparison of messages.
        if (i != c.chosen)
            setVariable(static_cast<CurvesPrimitive*>(samples[i].get()), "width",
                        PrimitiveVariable::Vertex, floats({-1}));
    }
    const auto expected = CurvesTestUtils::convertCurves(
        static_cast<const CurvesPrimitive*>(samples[c.chosen].get()));
    // Starts after the expected object is made, so that the messages compared are those of
    // ObjectAlgo alone.
    const CapturedMessages messages;

    const auto converted = asCurveObject(
        VornAppleseed::ObjectAlgo::convert(raw(samples), c.times, c.shutterOpen, c.shutterClose));

    ASSERT_TRUE(converted);
    expectIdenticalCurveObjects(*converted, *expected);
    std::vector<std::string> warnings;
    if (!c.time.empty())
    {
        // The number is the index in the caller's list, since curves are not resampled.
        warnings.push_back(curvesWarning("Curves are not deformation-blurred: only motion sample " +
                                         std::to_string(c.chosen) + " (time " + c.time +
                                         ", the nearest the shutter's middle) is converted."));
    }
    // Compares the whole list, so a repeated or additional warning fails too, and a single sample
    // must give none.
    EXPECT_EQ(messages.lines(), warnings);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoCurveSamples, testing::ValuesIn(CurveSamplesCases),
                         CaseName());

namespace
{

// A set of curve samples that must be refused, built by a function when the test runs.
struct CurveSamplesErrorCase
{
    const char* name;
    std::function<std::vector<Vorn::ObjectPtr>()> samples;
    std::string message;
};

class ObjectAlgoCurveSamplesErrors : public testing::TestWithParam<CurveSamplesErrorCase>
{
};

// Makes a set of three whose first sample is plain curves of scale 1. The factories are captured
// by copy because the returned function outlives the parameters.
std::function<std::vector<Vorn::ObjectPtr>()> curvesThen(std::function<Vorn::ObjectPtr()> second,
                                                         std::function<Vorn::ObjectPtr()> third)
{
    return [=] { return std::vector<Vorn::ObjectPtr>{scaledCurves(1), second(), third()}; };
}

// Differs from sample 0 in scale alone, which moves the points and leaves vertex counts, basis and
// periodicity consistent.
const auto sameCurves = [] { return Vorn::ObjectPtr(scaledCurves(2)); };

// Defined ahead of the table because the table copies it, and objects of one source file are
// initialised in the order of their definitions.
const std::string InconsistentSample2 = "Inconsistent curves: motion sample 2 differs from motion "
                                        "sample 0 in its vertex counts, basis or periodicity.";

// Sample 0 is the yardstick, and the first sample that differs is the one named. Derived curves
// convert well on their own, but are refused next to plain ones: samples must share one exact
// type.
const CurveSamplesErrorCase CurveSamplesErrorCases[] = {
    {"OtherVertexCounts",
     curvesThen(
         sameCurves,
         [] {
             // The total stays at nine vertices, so a check of the total alone would miss it; the
             // counts have to be compared curve by curve.
             return Vorn::ObjectPtr(scaledCurves(3, Vorn::CubicBasisf::bSpline(), false, {5, 4}));
         }),
     InconsistentSample2},
    {"MoreCurves",
     curvesThen(sameCurves,
                [] {
                    return Vorn::ObjectPtr(
                        scaledCurves(3, Vorn::CubicBasisf::bSpline(), false, {4, 5, 4}));
                }),
     InconsistentSample2},
    {"OtherBasis",
     curvesThen(sameCurves,
                [] { return Vorn::ObjectPtr(scaledCurves(3, Vorn::CubicBasisf::catmullRom())); }),
     InconsistentSample2},
    {"OtherPeriodicity",
     curvesThen(sameCurves, []
                { return Vorn::ObjectPtr(scaledCurves(3, Vorn::CubicBasisf::bSpline(), true)); }),
     InconsistentSample2},
    {"FirstOfThreeDiffers",
     curvesThen([] { return Vorn::ObjectPtr(scaledCurves(2, Vorn::CubicBasisf::catmullRom())); },
                sameCurves),
     "Inconsistent curves: motion sample 1 differs from motion sample 0 in its vertex counts, "
     "basis or periodicity."},
    // A basis that holds not-a-number is unsupported, and no less so for every sample having it:
    // the samples are not told apart by it, as not-a-number is not equal to itself.
    {"EverySampleOfABasisHoldingNotANumber",
     []
     {
         Imath::M44f matrix = Vorn::CubicBasisf::bSpline().matrix;
         // Spoils one entry of the B-spline matrix, the one that the expected text shows as "nan";
         // the step of 1 appears there too.
         matrix[0][0] = std::numeric_limits<float>::quiet_NaN();
         const Vorn::CubicBasisf basis(matrix, 1);
         return std::vector<Vorn::ObjectPtr>{scaledCurves(1, basis), scaledCurves(2, basis),
                                             scaledCurves(3, basis)};
     },
     "CurvesPrimitive has an unsupported basis: step 1, matrix [nan 0.5 -0.5 0.166667; 0.5 -1 0.5 "
     "0; -0.5 0 0.5 0; 0.166667 0.666667 0.166667 0]."},
    {"LaterMesh", curvesThen(sameCurves, [] { return Vorn::ObjectPtr(twoTriangles()); }),
     "Inconsistent object types."},
    {"LaterDerivedCurves",
     curvesThen(sameCurves, [] { return Vorn::ObjectPtr(new DerivedCurves(*scaledCurves(3))); }),
     "Inconsistent object types."},
    // The chosen sample's own refusal, after every check of the others: no warning either.
    {"ChosenSampleWithoutP",
     curvesThen(
         []
         {
             const CurvesPrimitivePtr curves = scaledCurves(2);
             // Sample 1 is the one at time 0.5, the middle of the shutter, and so the one
             // converted. Its counts, basis and periodicity are untouched, which lets it pass the
             // comparison with the others and fail in its own conversion.
             curves->variables.erase("P");
             return Vorn::ObjectPtr(curves);
         },
         sameCurves),
     "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
};

} // namespace

// The same times and shutter serve every row, so sample 1 is always the one nearest the middle.
TEST_P(ObjectAlgoCurveSamplesErrors, ThrowBeforeAnythingIsCreatedOrWarned)
{
    const CurveSamplesErrorCase& c = GetParam();
    const std::vector<Vorn::ObjectPtr> samples = c.samples();
    const CapturedMessages messages;
    std::string message;
    const auto created = entitiesCreatedBy(
        [&]
        {
            message = exceptionText(
                [&] {
                    VornAppleseed::ObjectAlgo::convert(raw(samples), {0, 0.5f, 1}, 0, 1);
                });
        });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(created, 0u);
    // A set that is refused must not first announce that one of its samples is converted, so the
    // warning has to wait until the conversion can no longer fail.
    EXPECT_TRUE(messages.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAlgoCurveSamplesErrors,
                         testing::ValuesIn(CurveSamplesErrorCases), CaseName());
