// Tests of the deformation keys of a mesh: what each key holds, the warnings per sample, and what
// a key is refused for.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshRefusalCases.h"
#include "MeshTestUtils.h"

#include "Vorn/Object.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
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

// Copies the components without normalising, so the exact comparisons below hold only for values
// that are stored unchanged, such as points and unit axes.
GVector3 asGVector(const Imath::V3f& v)
{
    return GVector3(v.x, v.y, v.z);
}

// The parameters are the number of samples and whether they are passed reference counted or as raw
// pointers.
class MeshAlgoKeys : public testing::TestWithParam<std::tuple<size_t, bool>>
{
};

} // namespace

// Sample 0 is the base, so key k holds sample k + 1. The samples' normals and tangents step
// through Axes: with four samples, key 0 has the normal Axes[1] and the tangent Axes[2], and key 2
// has Axes[3] and, wrapping round, Axes[0].
TEST_P(MeshAlgoKeys, KeyIComesFromSampleIPlusOne)
{
    const auto [count, referenceCounted] = GetParam();
    const std::vector<Vorn::ObjectPtr> samples = deformationSamples(count);

    const auto meshObject = convertSamples(samples, referenceCounted);

    ASSERT_TRUE(meshObject);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    // A single sample gives no motion segments, and the loop below does not run.
    ASSERT_EQ(meshObject->get_motion_segment_count(), count - 1);
    // The base must still hold sample 0's values after the keys are set.
    EXPECT_EQ(meshObject->get_vertex(1), asGVector(points(4)[1]));
    EXPECT_EQ(meshObject->get_vertex_normal(0), asGVector(Axes[0]));
    // Written as key + 1 < count, which needs no subtraction from an unsigned count.
    for (size_t key = 0; key + 1 < count; ++key)
    {
        SCOPED_TRACE("key " + std::to_string(key));
        // The expected points are read back from the sample itself, which has to be cast because
        // the list holds plain objects.
        const std::vector<Imath::V3f> p = static_cast<const MeshPrimitive*>(samples[key + 1].get())
                                              ->variableData<Vorn::V3fVectorData>("P")
                                              ->readable();
        for (size_t i = 0; i < p.size(); ++i)
        {
            EXPECT_EQ(meshObject->get_vertex_pose(i, key), asGVector(p[i]));
            EXPECT_EQ(meshObject->get_vertex_normal_pose(i, key), asGVector(Axes[(key + 1) % 4]));
            EXPECT_EQ(meshObject->get_vertex_tangent_pose(i, key), asGVector(Axes[(key + 2) % 4]));
        }
    }
}

// Three counts by two ways of passing make six tests. Both parameters go into the name, as in
// "4SamplesRaw", because GoogleTest needs the names to be unique and allows only letters, digits
// and underscores in them.
INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoKeys,
                         testing::Combine(testing::Values(1, 2, 4), testing::Bool()),
                         [](const auto& info)
                         {
                             return std::to_string(std::get<0>(info.param)) + "Samples" +
                                    (std::get<1>(info.param) ? "ReferenceCounted" : "Raw");
                         });

TEST(MeshAlgoKeys, KeysFollowTheNormalsTheBaseKept)
{
    // The base's "N" is refused with a warning, so the keys' "N" are not read, whatever they are.
    std::vector<Vorn::ObjectPtr> samples = deformationSamples(2);
    // Four values for four vertices, so the type alone is what the base's "N" is refused for.
    setVariable(static_cast<MeshPrimitive*>(samples[0].get()), "N", PrimitiveVariable::Vertex,
                new Vorn::FloatVectorData({1, 2, 3, 4}));
    // The key has no "N" at all, and the conversion must still succeed.
    static_cast<MeshPrimitive*>(samples[1].get())->variables.erase("N");
    CapturedMessages messages;

    const auto meshObject = convertSamples(samples, false);

    // Exactly one message, the base's; nothing is said of the key's missing "N".
    EXPECT_EQ(messages.lines(), std::vector<std::string>{
                                    meshWarning("Variable \"N\" has unsupported type "
                                                "\"FloatVectorData\" (expected V3fVectorData).")});
    // Losing the normals does not cost the mesh its tangents: the two are kept or dropped
    // separately.
    EXPECT_EQ(meshObject->get_vertex_normal_count(), 0u);
    EXPECT_EQ(meshObject->get_vertex_tangent_count(), 4u);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

TEST(MeshAlgoKeys, NotFiniteValuesAreReportedPerSample)
{
    // Samples 1 and 3 of four hold a normal that is not a number, sample 3 a tangent too.
    std::vector<Vorn::ObjectPtr> samples = deformationSamples(4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sample 2 stays ordinary between the two, so a wrong sample number in a message would show.
    for (const size_t i : {1, 3})
    {
        auto* mesh = static_cast<MeshPrimitive*>(samples[i].get());
        // One component that is not a number is enough: the z of 1 is dropped too, and the normal
        // becomes (1, 0, 0).
        setVariable(mesh, "N", PrimitiveVariable::Vertex,
                    v3fs({{nan, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    }
    setVariable(static_cast<MeshPrimitive*>(samples[3].get()), "uTangent",
                PrimitiveVariable::Vertex,
                v3fs({{1, 0, 0}, {1, 0, 0}, {nan, nan, nan}, {1, 0, 0}}));
    CapturedMessages messages;

    const auto meshObject = convertSamples(samples, false);

    // Samples come in order, and within a sample the normals before the tangents. The extra
    // parentheses keep the EXPECT_EQ macro from splitting the braced list at its commas.
    EXPECT_EQ(messages.lines(),
              (std::vector<std::string>{
                  meshWarning("Variable \"N\" of motion sample 1 has values that are not finite "
                              "- 1 of 4 normals stored as unit directions."),
                  meshWarning("Variable \"N\" of motion sample 3 has values that are not finite "
                              "- 1 of 4 normals stored as unit directions."),
                  meshWarning("Variable \"uTangent\" of motion sample 3 has values that are not "
                              "finite - 1 of 4 tangents stored as unit directions.")}));
    // The arguments are the value's index and the key. Samples 1 and 3 are the keys 0 and 2, and
    // the bad tangent is value 2 of sample 3.
    EXPECT_EQ(meshObject->get_vertex_normal_pose(0, 0), GVector3(1, 0, 0));
    EXPECT_EQ(meshObject->get_vertex_normal_pose(0, 2), GVector3(1, 0, 0));
    EXPECT_EQ(meshObject->get_vertex_tangent_pose(2, 2), GVector3(1, 0, 0));
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

TEST(MeshAlgoKeys, OnlyTheNormalCountIsCompared)
{
    // Uniform "N" of as many values as the base's vertex "N": accepted, and a zero-length normal
    // is stored as (1, 0, 0) as in the base.
    std::vector<Vorn::ObjectPtr> samples = deformationSamples(2);
    // The index array {0, 0} has one entry per face and is not applied. The four raw values are
    // what is counted against the base's four normals; through the indices both would be value 0,
    // the zero vector.
    setVariable(static_cast<MeshPrimitive*>(samples[1].get()), "N", PrimitiveVariable::Uniform,
                v3fs({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}}), ints({0, 0}));

    const auto meshObject = convertSamples(samples, false);

    EXPECT_EQ(meshObject->get_vertex_normal_pose(0, 0), GVector3(1, 0, 0));
    // Value 1, (0, 0, 5), brought to unit length, which shows that the values are read in their
    // own order.
    EXPECT_EQ(meshObject->get_vertex_normal_pose(1, 0), GVector3(0, 0, 1));
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

namespace
{

// Each case brings a function that makes the samples, and the exact text of the exception.
class MeshAlgoKeyErrors : public testing::TestWithParam<RefusalCases::KeyRefusal>
{
};

} // namespace

TEST_P(MeshAlgoKeyErrors, ThrowAndLeaveNothing)
{
    const RefusalCases::KeyRefusal& c = GetParam();
    // Made once, outside the counted calls, and used for both ways of passing, which must give the
    // same message.
    const std::vector<Vorn::ObjectPtr> samples = c.samples();
    for (const bool referenceCounted : {false, true})
    {
        SCOPED_TRACE(referenceCounted ? "reference counted" : "raw");
        std::string message;
        const auto created = entitiesCreatedBy(
            [&] { message = exceptionText([&] { convertSamples(samples, referenceCounted); }); });
        EXPECT_EQ(message, c.message);
        // Every key is checked before the base mesh object is made.
        EXPECT_EQ(created, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoKeyErrors, testing::ValuesIn(RefusalCases::keyRefusals()),
                         CaseName());

// --- Keys through the base's triangles -------------------------------------------------------

namespace
{

// The dart and a convex quad, with face-varying "N" whose directions differ from corner to corner
// and from sample to sample; "P" scaled by `scale`, which keeps the triangles.
MeshPrimitivePtr hardEdgedSample(float scale, float turn)
{
    // The first face is a dart with its inward corner at (1, 1), vertex 1. A fan from its first
    // corner would make the triangle 0, 1, 2, which is turned the wrong way, so the dart has to be
    // split between vertices 1 and 3. The second face is convex and shares vertex 0 with it.
    std::vector<Imath::V3f> p = inPlane({{2, 2}, {1, 1}, {0, 2}, {1, 0}, {3, 0}, {4, 0}, {4, 1}});
    for (Imath::V3f& point : p)
    {
        point *= scale;
    }
    const MeshPrimitivePtr mesh = makeMesh({4, 4}, {0, 1, 2, 3, 4, 5, 6, 0}, p);
    std::vector<Imath::V3f> normals;
    // One normal for each of the eight face corners. Corners 0 and 7 are both at vertex 0 but get
    // different normals, which makes the edge hard. The z of 2 gives every normal the length
    // sqrt(5), so they are normalised as well.
    for (int i = 0; i < 8; ++i)
    {
        normals.emplace_back(std::sin(turn * float(i)), std::cos(turn * float(i)), 2.0f);
    }
    setVariable(mesh.get(), "N", PrimitiveVariable::FaceVarying, v3fs(normals));
    return mesh;
}

} // namespace

// The keys' normals must go through the same polygon split as the base's. Key 0 is therefore
// compared with a static conversion of sample 1 alone, which works out its own triangles.
TEST(MeshAlgoPolygons, FaceVaryingNormalsOfPolygonsDeform)
{
    // The second sample is twice the size and turns its normals by 0.7 per corner instead of 0.3,
    // so normals taken from the base by mistake would not match.
    const std::vector<Vorn::ObjectPtr> samples = {hardEdgedSample(1, 0.3f),
                                                  hardEdgedSample(2, 0.7f)};
    const auto staticKey = convertMesh(samples[1].get());

    const auto meshObject = auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(samples));

    // Two quads make four triangles with twelve corners. The normals are stored per triangle
    // corner, not as the eight values of the face corners.
    ASSERT_EQ(meshObject->get_vertex_normal_count(), 12u);
    ASSERT_EQ(staticKey->get_vertex_normal_count(), 12u);
    // Comparing the normals by index makes sense only if both objects have the same triangles in
    // the same order.
    EXPECT_EQ(vertexTriangles(*meshObject), vertexTriangles(*staticKey));
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(meshObject->get_vertex_normal_pose(i, 0), staticKey->get_vertex_normal(i))
            << "normal " << i;
    }
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}
