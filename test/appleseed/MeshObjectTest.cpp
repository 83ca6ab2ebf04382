/*
 * Exercises the in-memory mesh: what its factory sets up, the indices that pushes return, the
 * layout of triangles, the motion poses and the bounding box. A fixture builds a fresh mesh before
 * each test and sets the motion segment count last, because pose storage is sized for the elements
 * present at that call. The tests add to that mesh, so the vertex indices they expect start after
 * the fixture's three. Pose calls with a bad index come from a table of functions and run on the
 * same fixture.
 */
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

using foundation::auto_release_ptr;
using renderer::GVector2;
using renderer::GVector3;
using renderer::MeshObject;
using renderer::Triangle;

namespace
{

// The valid segment indices are 0 and 1, so passing this count as an index is the first value out
// of range.
constexpr size_t Segments = 2;

// A mesh of three vertices, two normals and one tangent, with `Segments` motion segments.
class MeshObjectTest : public testing::Test
{
protected:
    // Runs before each test, so no test sees what another did to the mesh.
    void SetUp() override
    {
        renderer::ParamArray params;
        params.insert("key", "value");
        m_mesh = renderer::MeshObjectFactory().create("mesh", params);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, which would otherwise
        // dereference a null pointer.
        ASSERT_TRUE(m_mesh);
        // The vertices lie on the x axis at 0, 1 and 2; the bounding box test relies on these
        // positions.
        for (int i = 0; i < 3; ++i)
            m_mesh->push_vertex(GVector3(float(i), 0.0f, 0.0f));
        m_mesh->push_vertex_normal(GVector3(0.0f, 0.0f, 1.0f));
        m_mesh->push_vertex_normal(GVector3(0.0f, 1.0f, 0.0f));
        m_mesh->push_vertex_tangent(GVector3(1.0f, 0.0f, 0.0f));
        // Must follow the pushes: elements added after this call have no poses until the count is
        // set again.
        m_mesh->set_motion_segment_count(Segments);
    }

    auto_release_ptr<MeshObject> m_mesh;
};

} // namespace

TEST_F(MeshObjectTest, FactoryMakesANamedMeshWithItsParameters)
{
    EXPECT_STREQ(renderer::MeshObjectFactory().get_model(), "mesh_object");
    EXPECT_STREQ(m_mesh->get_model(), "mesh_object");
    EXPECT_STREQ(m_mesh->get_name(), "mesh");
    // The uid is the one shared by objects in general, not one of the mesh's own.
    EXPECT_EQ(m_mesh->get_class_uid(), renderer::Object::get_class_uid());
    EXPECT_STREQ(m_mesh->get_parameters().get("key"), "value");
    EXPECT_EQ(m_mesh->get_motion_segment_count(), Segments);
}

TEST_F(MeshObjectTest, PushReturnsIndicesAndKeepsValues)
{
    // The fixture's vertices hold indices 0 to 2, so the next one is 3.
    EXPECT_EQ(m_mesh->push_vertex(GVector3(5.0f, 6.0f, 7.0f)), 3u);
    EXPECT_EQ(m_mesh->get_vertex_count(), 4u);
    EXPECT_EQ(m_mesh->get_vertex(3), GVector3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(m_mesh->get_vertex_normal_count(), 2u);
    EXPECT_EQ(m_mesh->get_vertex_normal(1), GVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_mesh->get_vertex_tangent(0), GVector3(1.0f, 0.0f, 0.0f));

    // Reserving adds no elements: the first push afterwards still returns 0.
    m_mesh->reserve_tex_coords(2);
    EXPECT_EQ(m_mesh->push_tex_coords(GVector2(0.25f, 0.75f)), 0u);
    EXPECT_EQ(m_mesh->push_tex_coords(GVector2(1.0f, 0.0f)), 1u);
    EXPECT_EQ(m_mesh->get_tex_coords(0), GVector2(0.25f, 0.75f));

    EXPECT_EQ(m_mesh->push_material_slot("default"), 0u);
    EXPECT_EQ(m_mesh->push_material_slot("other"), 1u);
    EXPECT_EQ(m_mesh->get_material_slot_count(), 2u);
    EXPECT_STREQ(m_mesh->get_material_slot(1), "other");
}

TEST_F(MeshObjectTest, TrianglesKeepTheirTenIndices)
{
    // Each argument equals its own position, so after the fields are listed in the constructor's
    // order, field i must hold i. Two fields swapped anywhere would show.
    const Triangle full(0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m_mesh->push_triangle(full), 0u);
    // With four arguments the last is m_pa and not a normal index: this triangle has m_pa 4 while
    // its normals and texture coordinates are None.
    EXPECT_EQ(m_mesh->push_triangle(Triangle(2, 1, 0, 4)), 1u);
    EXPECT_EQ(m_mesh->get_triangle_count(), 2u);

    const Triangle& stored = m_mesh->get_triangle(0);
    const std::uint32_t fields[] = {stored.m_v0, stored.m_v1, stored.m_v2, stored.m_n0,
                                    stored.m_n1, stored.m_n2, stored.m_a0, stored.m_a1,
                                    stored.m_a2, stored.m_pa};
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(fields[i], i);

    // A copy of the value: None has no exported definition to bind EXPECT_EQ's references to.
    const std::uint32_t none = Triangle::None;
    const Triangle& partial = m_mesh->get_triangle(1);
    EXPECT_EQ(partial.m_v0, 2u);
    EXPECT_EQ(partial.m_n0, none);
    EXPECT_EQ(partial.m_a2, none);
    EXPECT_EQ(partial.m_pa, 4u);
    EXPECT_EQ(none, 0xFFFFFFFFu);
    EXPECT_EQ(Triangle(0, 1, 2).m_pa, none);

    // The mutable accessor returns a reference to the stored triangle, so the assignment changes
    // the mesh itself.
    m_mesh->get_triangle(1).m_a0 = 7;
    EXPECT_EQ(m_mesh->get_triangle(1).m_a0, 7u);
}

TEST_F(MeshObjectTest, PosesAreStoredPerSegmentAndElement)
{
    // Puts the vertex index into x and the segment into y, which makes the six poses all
    // different. Reading them back in a second pass shows whether a later write landed on an
    // earlier pose.
    for (size_t segment = 0; segment < Segments; ++segment)
    {
        for (size_t v = 0; v < 3; ++v)
            m_mesh->set_vertex_pose(v, segment, GVector3(float(v), float(segment), 1.0f));
    }
    m_mesh->set_vertex_normal_pose(1, 1, GVector3(0.0f, 0.0f, -1.0f));
    m_mesh->set_vertex_tangent_pose(0, 0, GVector3(0.0f, 1.0f, 0.0f));

    for (size_t segment = 0; segment < Segments; ++segment)
    {
        for (size_t v = 0; v < 3; ++v)
            EXPECT_EQ(m_mesh->get_vertex_pose(v, segment),
                      GVector3(float(v), float(segment), 1.0f));
    }
    EXPECT_EQ(m_mesh->get_vertex_normal_pose(1, 1), GVector3(0.0f, 0.0f, -1.0f));
    // Its neighbour, normal 1 of the same segment, was set above. This one was not and must still
    // be zero.
    EXPECT_EQ(m_mesh->get_vertex_normal_pose(0, 1), GVector3(0.0f));
    EXPECT_EQ(m_mesh->get_vertex_tangent_pose(0, 0), GVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_mesh->get_vertex(1), GVector3(1.0f, 0.0f, 0.0f)); // the base is untouched
}

namespace
{

using TestUtils::operator<<;

struct PoseIndexCase
{
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing; Segments
    // is a namespace constant and needs no capture.
    void (*call)(MeshObject& mesh);
};

// The fixture has three vertices, two normals, one tangent and two segments. Each case has one bad
// index and keeps the other valid, so the exception can come from that index alone. The bad index
// is the first past the end, except in the last case, which goes further with 5.
const PoseIndexCase pose_index_cases[] = {
    {"VertexIndex", [](MeshObject& mesh) { mesh.set_vertex_pose(3, 0, GVector3(1.0f)); }},
    {"VertexSegment", [](MeshObject& mesh) { mesh.set_vertex_pose(0, Segments, GVector3(1.0f)); }},
    {"VertexGet", [](MeshObject& mesh) { mesh.get_vertex_pose(3, 1); }},
    {"NormalIndex", [](MeshObject& mesh) { mesh.set_vertex_normal_pose(2, 0, GVector3(1.0f)); }},
    {"NormalSegment", [](MeshObject& mesh) { mesh.get_vertex_normal_pose(0, Segments); }},
    {"TangentIndex", [](MeshObject& mesh) { mesh.set_vertex_tangent_pose(1, 0, GVector3(1.0f)); }},
    {"TangentSegment", [](MeshObject& mesh) { mesh.get_vertex_tangent_pose(0, 5); }},
};

// MeshObjectTest already derives from testing::Test, so the parameter comes from
// WithParamInterface, which adds no second Test base.
class MeshObjectPoseIndex : public MeshObjectTest, public testing::WithParamInterface<PoseIndexCase>
{
};

} // namespace

TEST_P(MeshObjectPoseIndex, PoseIndicesOutOfRangeThrow)
{
    EXPECT_THROW(GetParam().call(*m_mesh), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectPoseIndex, testing::ValuesIn(pose_index_cases),
                         TestUtils::CaseName());

TEST_F(MeshObjectTest, SegmentCountSizesPosesForTheCurrentElements)
{
    // Without segments there are no poses.
    m_mesh->set_motion_segment_count(0);
    EXPECT_THROW(m_mesh->set_vertex_pose(0, 0, GVector3(1.0f)), std::out_of_range);

    // A vertex pushed after the count was set has no poses until the count is set again.
    m_mesh->set_motion_segment_count(1);
    m_mesh->push_vertex(GVector3(9.0f));
    // The mesh now has four vertices, but its poses were sized when it had three, so index 3 is
    // out of range for poses while valid for vertices.
    EXPECT_THROW(m_mesh->set_vertex_pose(3, 0, GVector3(1.0f)), std::out_of_range);
    // The count does not change here, yet the call must size the poses anew and not return early.
    m_mesh->set_motion_segment_count(1);
    m_mesh->set_vertex_pose(3, 0, GVector3(1.0f));
    EXPECT_EQ(m_mesh->get_vertex_pose(3, 0), GVector3(1.0f));
}

TEST_F(MeshObjectTest, LocalBoxHoldsVerticesAndPoses)
{
    // The vertices run from (0, 0, 0) to (2, 0, 0); the poses not set are at the origin.
    EXPECT_EQ(m_mesh->compute_local_bbox(),
              renderer::GAABB3(GVector3(0.0f), GVector3(2.0f, 0.0f, 0.0f)));
    // This pose widens the box on three sides: x down to -1, y up to 3 and z up to 0.5. The upper
    // x stays 2, which comes from vertex 2 of the base.
    m_mesh->set_vertex_pose(1, 1, GVector3(-1.0f, 3.0f, 0.5f));
    m_mesh->set_vertex_normal_pose(0, 0, GVector3(0.0f, 0.0f, 9.0f)); // a normal is no position
    EXPECT_EQ(m_mesh->compute_local_bbox(),
              renderer::GAABB3(GVector3(-1.0f, 0.0f, 0.0f), GVector3(2.0f, 3.0f, 0.5f)));

    auto_release_ptr<MeshObject> empty = renderer::MeshObjectFactory().create("empty", {});
    // A mesh without vertices yields an invalid box, so callers have to test it before they use
    // its corners.
    EXPECT_FALSE(empty->compute_local_bbox().is_valid());
}
