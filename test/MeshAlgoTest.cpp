// Tests of the static mesh conversion: what the mesh object holds, the triangles' corner indices,
// and what it refuses.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshRefusalCases.h"
#include "MeshTestUtils.h"

#include "Vorn/Object.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace MeshTestUtils;
using namespace TestUtils;

using renderer::GVector2;
using renderer::GVector3;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// The index a triangle holds for an attribute the mesh does not have.
const std::uint32_t None = renderer::Triangle::None;

// Two triangles of three corners each. The parentheses matter: braces would make a vector of the
// two values 6 and None. The index case table below copies these vectors, so they have to be
// defined before it.
const std::vector<std::uint32_t> NoIndices(6, None);
// The indices of twoTriangles()'s corners when they are the vertex ids or the corner numbers.
const std::vector<std::uint32_t> ByVertex = {0, 1, 2, 0, 2, 3};
// One entry per corner, counted through both triangles, as unindexed face-varying data needs.
const std::vector<std::uint32_t> ByCorner = {0, 1, 2, 3, 4, 5};

} // namespace

// --- The static conversion -------------------------------------------------------------------

TEST(MeshAlgoConvert, QuadMeshWithIndexedFaceVaryingUVsAndVertexNormals)
{
    // Two quads that share an edge, with the vertex ids 0, 1, 4, 3 and 1, 2, 5, 4 on six points.
    const MeshPrimitivePtr mesh = twoQuads();
    // Four values for eight corners, so an index that is followed gives other numbers than the
    // corner numbers or the vertex ids would.
    const std::vector<Imath::V2f> uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}};
    // Per corner of the quads, in the order of their vertex ids.
    setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(uvs),
                ints({0, 1, 2, 3, 1, 0, 3, 2}));
    // Unit normals, one for each of the six points and without an index array.
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(6, Imath::V3f(0.0f, 0.0f, 1.0f))));
    // Made before the conversion, so that its messages are caught; the last check wants none.
    CapturedMessages messages;

    const auto meshObject = convertMesh(mesh.get());

    ASSERT_TRUE(meshObject);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_STREQ(meshObject->get_name(), "mesh");
    EXPECT_STREQ(meshObject->get_model(), "mesh_object");
    EXPECT_TRUE(meshObject->get_parameters().empty());
    // An ASSERT, since slot 0 is read next and has to exist.
    ASSERT_EQ(meshObject->get_material_slot_count(), 1u);
    EXPECT_STREQ(meshObject->get_material_slot(0), "default");

    // The points are expected in the order of the mesh's "P", neither merged nor repeated per
    // corner.
    const std::vector<Imath::V3f> p = points(6);
    ASSERT_EQ(meshObject->get_vertex_count(), p.size());
    for (size_t i = 0; i < p.size(); ++i)
    {
        EXPECT_EQ(meshObject->get_vertex(i), GVector3(p[i].x, p[i].y, p[i].z)) << i;
    }
    // The four values are stored once each, not copied out to the eight corners.
    ASSERT_EQ(meshObject->get_tex_coords_count(), uvs.size());
    for (size_t i = 0; i < uvs.size(); ++i)
    {
        EXPECT_EQ(meshObject->get_tex_coords(i), GVector2(uvs[i].x, uvs[i].y)) << i;
    }
    EXPECT_EQ(meshObject->get_vertex_normal_count(), 6u);
    EXPECT_EQ(meshObject->get_vertex_tangent_count(), 0u);

    // Fan triangles; uv indices follow the corners they came from, normal indices the vertex ids.
    const std::vector<std::array<std::uint32_t, 10>> expected = {
        {0, 1, 4, 0, 1, 4, 0, 1, 2, 0},
        {0, 4, 3, 0, 4, 3, 0, 2, 3, 0},
        {1, 2, 5, 1, 2, 5, 1, 0, 3, 0},
        {1, 5, 4, 1, 5, 4, 1, 3, 2, 0},
    };
    // Each quad gives two triangles, of its corners 0, 1, 2 and 0, 2, 3. The second quad's corners
    // have the uv indices 1, 0, 3, 2, so its triangles hold 1, 0, 3 and 1, 3, 2.
    ASSERT_EQ(meshObject->get_triangle_count(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t)
    {
        // The ten fields are three vertex indices, three normal indices, three uv indices and the
        // material index, in this order.
        EXPECT_EQ(fieldsOf(meshObject->get_triangle(t)), expected[t]) << "triangle " << t;
    }
    EXPECT_TRUE(messages.lines().empty());
}

// The counts of stored values come from the variables and not from the corners, so they stay at
// three although no triangle refers to them.
TEST(MeshAlgoConvert, MeshWithoutFacesKeepsItsVertexData)
{
    const MeshPrimitivePtr mesh = makeMesh({}, {}, points(3));
    setVariable(mesh.get(), "uv", PrimitiveVariable::Vertex, v2fs({{0, 0}, {1, 0}, {0, 1}}));
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(points(3)));

    const auto meshObject = convertMesh(mesh.get());

    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(meshObject->get_vertex_count(), 3u);
    EXPECT_EQ(meshObject->get_tex_coords_count(), 3u);
    EXPECT_EQ(meshObject->get_vertex_normal_count(), 3u);
    EXPECT_EQ(meshObject->get_triangle_count(), 0u);
}

namespace
{

// One variable set on twoTriangles(), and what the mesh object should then hold for it.
struct IndexCase
{
    const char* name;
    const char* variable;
    PrimitiveVariable::Interpolation interpolation;
    Vorn::DataPtr data;
    // Null for a variable without an index array.
    Vorn::IntVectorDataPtr indices;
    // The data's value count as the mesh object should hold it (0: left out, without a message).
    size_t stored;
    // Six indices, the first triangle's three corners and then the second's.
    std::vector<std::uint32_t> expected;
};

class MeshAlgoCornerIndices : public testing::TestWithParam<IndexCase>
{
};

// On twoTriangles(): corners 0..5 have the vertex ids 0, 1, 2, 0, 2, 3.
const IndexCase IndexCases[] = {
    {"UVFaceVaryingIndexed",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs({{0, 0}, {1, 0}, {0, 1}}),
     ints({0, 1, 2, 2, 1, 0}),
     3,
     {0, 1, 2, 2, 1, 0}},
    {"UVFaceVaryingUnindexed", "uv", PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(6)), nullptr, 6, ByCorner},
    {"UVVertexIndexed",
     "uv",
     PrimitiveVariable::Vertex,
     v2fs({{0, 0}, {1, 1}}),
     ints({1, 0, 1, 0}),
     2,
     {1, 0, 1, 1, 1, 0}},
    {"UVVertexUnindexed", "uv", PrimitiveVariable::Vertex, v2fs(std::vector<Imath::V2f>(4)),
     nullptr, 4, ByVertex},
    {"UVVaryingLikeVertex", "uv", PrimitiveVariable::Varying, v2fs(std::vector<Imath::V2f>(4)),
     nullptr, 4, ByVertex},
    {"UVAsFloatDataIgnored", "uv", PrimitiveVariable::Vertex,
     new Vorn::FloatVectorData({0, 1, 2, 3}), nullptr, 0, NoIndices},
    {"UVAsV3fDataIgnored", "uv", PrimitiveVariable::Vertex, v3fs(points(4)), nullptr, 0, NoIndices},
    {"NormalsFaceVarying", "N", PrimitiveVariable::FaceVarying, v3fs(points(6)), nullptr, 6,
     ByCorner},
    {"NormalsVertex", "N", PrimitiveVariable::Vertex, v3fs(points(4)), nullptr, 4, ByVertex},
    {"NormalsVarying", "N", PrimitiveVariable::Varying, v3fs(points(4)), nullptr, 4, ByVertex},
    {"NormalsVertexIndexArrayIgnored", "N", PrimitiveVariable::Vertex, v3fs(points(4)),
     ints({3, 2, 1, 0}), 4, ByVertex},
    {"NormalsFaceVaryingIndexArrayIgnored", "N", PrimitiveVariable::FaceVarying, v3fs(points(6)),
     ints({0, 0, 0, 0, 0, 0}), 6, ByCorner},
};

} // namespace

// Vertex and varying data are looked up by a corner's vertex id, face-varying data by the corner's
// number, and for "uv" the index array is then applied. In UVVertexIndexed the vertex ids 0, 1, 2,
// 0, 2, 3 go through {1, 0, 1, 0} and give 1, 0, 1, 1, 1, 0.
TEST_P(MeshAlgoCornerIndices, FollowTheInterpolation)
{
    const IndexCase& c = GetParam();
    const MeshPrimitivePtr mesh = twoTriangles();
    setVariable(mesh.get(), c.variable, c.interpolation, c.data, c.indices);
    CapturedMessages messages;

    const auto meshObject = convertMesh(mesh.get());

    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    // This holds for the ignored uv types too: they are left out silently, whereas an "N" of an
    // unsupported type brings a warning.
    EXPECT_TRUE(messages.lines().empty());
    // A std::string, because comparing two plain character pointers would compare addresses.
    const bool uv = std::string(c.variable) == "uv";
    EXPECT_EQ(uv ? meshObject->get_tex_coords_count() : meshObject->get_vertex_normal_count(),
              c.stored);
    EXPECT_EQ(uv ? texCoordIndices(*meshObject) : normalIndices(*meshObject), c.expected);
    // The attribute the case does not set must stay without indices, so a mix-up of the two would
    // show.
    EXPECT_EQ(uv ? normalIndices(*meshObject) : texCoordIndices(*meshObject), NoIndices);
    // Both triangles use the only material slot, 0.
    for (const auto& triangle : {meshObject->get_triangle(0), meshObject->get_triangle(1)})
    {
        EXPECT_EQ(triangle.m_pa, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoCornerIndices, testing::ValuesIn(IndexCases), CaseName());

// The index array of "N" is not applied: the four values are stored in their own order and only
// brought to unit length. Through the indices {3, 2, 1, 0}, normal 0 would be (0, 0, -1) instead
// of (0, 0, 1).
TEST(MeshAlgoConvert, IndexedNormalsAreStoredAsTheirRawValues)
{
    const MeshPrimitivePtr mesh = twoTriangles();
    // Four different directions, so that any reordering shows, three of them not of unit length.
    const std::vector<Imath::V3f> raw = {{0, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 0, -1}};
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(raw), ints({3, 2, 1, 0}));

    const auto meshObject = convertMesh(mesh.get());

    ASSERT_EQ(meshObject->get_vertex_normal_count(), 4u);
    EXPECT_EQ(meshObject->get_vertex_normal(0), GVector3(0, 0, 1));
    EXPECT_EQ(meshObject->get_vertex_normal(1), GVector3(0, 1, 0));
    EXPECT_EQ(meshObject->get_vertex_normal(2), GVector3(1, 0, 0));
    EXPECT_EQ(meshObject->get_vertex_normal(3), GVector3(0, 0, -1));
}

// --- Errors ------------------------------------------------------------------------------------

namespace
{

// Each case brings a function that makes the object, and the exact text of the exception.
class MeshAlgoErrors : public testing::TestWithParam<RefusalCases::MeshRefusal>
{
};

// Objects that are not meshes, then meshes without a usable "P".
std::vector<RefusalCases::MeshRefusal> errorCases()
{
    // Collected in a function because the cases come from two lists of different types. An object
    // that is not a mesh has no message of its own, so the one shared text is added here.
    std::vector<RefusalCases::MeshRefusal> result;
    for (const RefusalCases::ObjectCase& c : RefusalCases::notMeshes())
    {
        result.push_back({c.name, c.object, RefusalCases::UnsupportedPrimitive});
    }
    for (const RefusalCases::MeshRefusal& c : RefusalCases::meshRefusals())
    {
        result.push_back(c);
    }
    return result;
}

} // namespace

// The exception's text must match exactly, and the count of entities created meanwhile must be
// zero: a refusal comes before the mesh object is made, so there is nothing to release.
TEST_P(MeshAlgoErrors, ThrowBeforeAnythingIsCreated)
{
    const RefusalCases::MeshRefusal& c = GetParam();
    // Made outside the counted call, so that only the conversion is measured, and held here while
    // convert() works on the plain pointer.
    const Vorn::ObjectPtr object = c.object();
    // Filled in by the lambda, since entitiesCreatedBy() returns only the count.
    std::string message;
    const auto created = entitiesCreatedBy(
        [&] { message = exceptionText([&] { VornAppleseed::MeshAlgo::convert(object.get()); }); });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(created, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoErrors, testing::ValuesIn(errorCases()), CaseName());
