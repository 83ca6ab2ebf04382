// Tests of MeshAlgo.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

using namespace MeshTestUtils;
using namespace TestUtils;

using foundation::auto_release_ptr;
using renderer::GVector2;
using renderer::GVector3;
using renderer::MeshObject;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

const std::uint32_t None = renderer::Triangle::None;
typedef std::array<std::uint32_t, 3> Corners;

auto_release_ptr<MeshObject> convert(const Vorn::Object* mesh)
{
    return auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(mesh));
}

// The normal (n) or texture-coordinate (a) indices of every triangle, one after the other.
std::vector<std::uint32_t> cornerIndices(const MeshObject& mesh, size_t first)
{
    std::vector<std::uint32_t> result;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto fields = fieldsOf(mesh.get_triangle(t));
        result.insert(result.end(), fields.begin() + first, fields.begin() + first + 3);
    }
    return result;
}

std::vector<std::uint32_t> normalIndices(const MeshObject& mesh)
{
    return cornerIndices(mesh, 3);
}

std::vector<std::uint32_t> texCoordIndices(const MeshObject& mesh)
{
    return cornerIndices(mesh, 6);
}

const std::vector<std::uint32_t> NoIndices(6, None);
// The indices of twoTriangles()'s corners when they are the vertex ids or the corner numbers.
const std::vector<std::uint32_t> ByVertex = {0, 1, 2, 0, 2, 3};
const std::vector<std::uint32_t> ByCorner = {0, 1, 2, 3, 4, 5};

} // namespace

// --- The static conversion -------------------------------------------------------------------

TEST(MeshAlgoConvert, QuadMeshWithIndexedFaceVaryingUVsAndVertexNormals)
{
    const MeshPrimitivePtr mesh = twoQuads();
    const std::vector<Imath::V2f> uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}};
    // Per corner of the quads, in the order of their vertex ids.
    setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(uvs),
                ints({0, 1, 2, 3, 1, 0, 3, 2}));
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(6, Imath::V3f(0.0f, 0.0f, 1.0f))));
    CapturedMessages messages;

    const auto meshObject = convert(mesh.get());

    ASSERT_TRUE(meshObject);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_STREQ(meshObject->get_name(), "mesh");
    EXPECT_STREQ(meshObject->get_model(), "mesh_object");
    EXPECT_TRUE(meshObject->get_parameters().empty());
    ASSERT_EQ(meshObject->get_material_slot_count(), 1u);
    EXPECT_STREQ(meshObject->get_material_slot(0), "default");

    const std::vector<Imath::V3f> p = points(6);
    ASSERT_EQ(meshObject->get_vertex_count(), p.size());
    for (size_t i = 0; i < p.size(); ++i)
    {
        EXPECT_EQ(meshObject->get_vertex(i), GVector3(p[i].x, p[i].y, p[i].z)) << i;
    }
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
    ASSERT_EQ(meshObject->get_triangle_count(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t)
    {
        EXPECT_EQ(fieldsOf(meshObject->get_triangle(t)), expected[t]) << "triangle " << t;
    }
    EXPECT_TRUE(messages.lines().empty());
}

TEST(MeshAlgoConvert, MeshWithoutFacesKeepsItsVertexData)
{
    const MeshPrimitivePtr mesh = makeMesh({}, {}, points(3));
    setVariable(mesh.get(), "uv", PrimitiveVariable::Vertex, v2fs({{0, 0}, {1, 0}, {0, 1}}));
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(points(3)));

    const auto meshObject = convert(mesh.get());

    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(meshObject->get_vertex_count(), 3u);
    EXPECT_EQ(meshObject->get_tex_coords_count(), 3u);
    EXPECT_EQ(meshObject->get_vertex_normal_count(), 3u);
    EXPECT_EQ(meshObject->get_triangle_count(), 0u);
}

namespace
{

struct IndexCase
{
    const char* name;
    const char* variable;
    PrimitiveVariable::Interpolation interpolation;
    Vorn::DataPtr data;
    Vorn::IntVectorDataPtr indices;
    // The data's value count as the mesh object should hold it (0: left out, without a message).
    size_t stored;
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

TEST_P(MeshAlgoCornerIndices, FollowTheInterpolation)
{
    const IndexCase& c = GetParam();
    const MeshPrimitivePtr mesh = twoTriangles();
    setVariable(mesh.get(), c.variable, c.interpolation, c.data, c.indices);
    CapturedMessages messages;

    const auto meshObject = convert(mesh.get());

    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_TRUE(messages.lines().empty());
    const bool uv = std::string(c.variable) == "uv";
    EXPECT_EQ(uv ? meshObject->get_tex_coords_count() : meshObject->get_vertex_normal_count(),
              c.stored);
    EXPECT_EQ(uv ? texCoordIndices(*meshObject) : normalIndices(*meshObject), c.expected);
    EXPECT_EQ(uv ? normalIndices(*meshObject) : texCoordIndices(*meshObject), NoIndices);
    for (const auto& triangle : {meshObject->get_triangle(0), meshObject->get_triangle(1)})
    {
        EXPECT_EQ(triangle.m_pa, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoCornerIndices, testing::ValuesIn(IndexCases), CaseName());

TEST(MeshAlgoConvert, IndexedNormalsAreStoredAsTheirRawValues)
{
    const MeshPrimitivePtr mesh = twoTriangles();
    const std::vector<Imath::V3f> raw = {{0, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 0, -1}};
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(raw), ints({3, 2, 1, 0}));

    const auto meshObject = convert(mesh.get());

    ASSERT_EQ(meshObject->get_vertex_normal_count(), 4u);
    EXPECT_EQ(meshObject->get_vertex_normal(0), GVector3(0, 0, 1));
    EXPECT_EQ(meshObject->get_vertex_normal(1), GVector3(0, 1, 0));
    EXPECT_EQ(meshObject->get_vertex_normal(2), GVector3(1, 0, 0));
    EXPECT_EQ(meshObject->get_vertex_normal(3), GVector3(0, 0, -1));
}

// --- Normalisation -----------------------------------------------------------------------------

namespace
{

struct NormaliseCase
{
    const char* name;
    Imath::V3f input;
    GVector3 expected;
};

class MeshAlgoNormalise : public testing::TestWithParam<NormaliseCase>
{
};

const NormaliseCase NormaliseCases[] = {
    {"Unit", {0, 1, 0}, {0, 1, 0}},
    {"LengthTwo", {0, 0, 2}, {0, 0, 1}},
    {"ZeroBecomesX", {0, 0, 0}, {1, 0, 0}},
    // Multiplied by one single-precision reciprocal: dividing by the length would give
    // 0.857142866 for x.
    {"ByTheReciprocal", {3, 1, 1.5f}, {0.857142925f, 0.285714298f, 0.428571463f}},
};

} // namespace

TEST_P(MeshAlgoNormalise, NormalsAndTangentsAlike)
{
    const NormaliseCase& c = GetParam();
    const MeshPrimitivePtr mesh = twoTriangles();
    const std::vector<Imath::V3f> values(4, c.input);
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(values));
    setVariable(mesh.get(), "uTangent", PrimitiveVariable::Vertex, v3fs(values));

    const auto meshObject = convert(mesh.get());

    ASSERT_EQ(meshObject->get_vertex_normal_count(), 4u);
    ASSERT_EQ(meshObject->get_vertex_tangent_count(), 4u);
    EXPECT_EQ(meshObject->get_vertex_normal(0), c.expected);
    EXPECT_EQ(meshObject->get_vertex_tangent(3), c.expected);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoNormalise, testing::ValuesIn(NormaliseCases), CaseName());

// --- Warnings ----------------------------------------------------------------------------------

namespace
{

struct WarningCase
{
    const char* name;
    std::function<void(MeshPrimitive*)> setUp;
    std::vector<std::string> warnings;
    // What the mesh object keeps: texture coordinates, normals, tangents.
    size_t texCoords, normals, tangents;
};

class MeshAlgoWarnings : public testing::TestWithParam<WarningCase>
{
};

const auto uvOf = [](PrimitiveVariable::Interpolation interpolation, size_t count,
                     Vorn::IntVectorDataPtr indices = nullptr)
{
    return [=](MeshPrimitive* mesh)
    {
        setVariable(mesh, "uv", interpolation,
                    v2fs(std::vector<Imath::V2f>(count, Imath::V2f(0.5f))), indices);
    };
};

const auto directionsOf =
    [](const char* name, PrimitiveVariable::Interpolation interpolation, size_t count)
{
    return [=](MeshPrimitive* mesh)
    {
        setVariable(mesh, name, interpolation,
                    v3fs(std::vector<Imath::V3f>(count, Imath::V3f(0, 0, 1))));
    };
};

const auto floatsOf = [](const char* name, PrimitiveVariable::Interpolation interpolation)
{
    return [=](MeshPrimitive* mesh) {
        setVariable(mesh, name, interpolation, new Vorn::FloatVectorData({1, 2, 3, 4}));
    };
};

const auto both = [](std::function<void(MeshPrimitive*)> a, std::function<void(MeshPrimitive*)> b)
{
    return [=](MeshPrimitive* mesh)
    {
        a(mesh);
        b(mesh);
    };
};

// A class derived from the type of texture coordinates: "uv" of any other type is not ours.
class DerivedV2fVectorData : public Vorn::V2fVectorData
{
public:
    VORN_DECLARE_OBJECT(DerivedV2fVectorData, Vorn::V2fVectorData, 990003);

    explicit DerivedV2fVectorData(const std::vector<Imath::V2f>& values)
        : Vorn::V2fVectorData(values)
    {
    }

protected:
    ~DerivedV2fVectorData() override = default;

    Vorn::ObjectPtr doCopy() const override { return new DerivedV2fVectorData(*this); }
};

const std::string UVInterpolation =
    meshWarning("Variable \"uv\" has unsupported interpolation type - not generating uvs.");
const std::string NormalsInterpolation =
    meshWarning("Variable \"N\" has unsupported interpolation type - not generating normals.");
const std::string TangentsInterpolation = meshWarning(
    "Variable \"uTangent\" has unsupported interpolation type - not generating tangents.");

// On twoTriangles(): 4 vertices, 6 corners.
const WarningCase WarningCases[] = {
    {"UVUniform", uvOf(PrimitiveVariable::Uniform, 2), {UVInterpolation}, 0, 0, 0},
    {"UVConstant", uvOf(PrimitiveVariable::Constant, 1), {UVInterpolation}, 0, 0, 0},
    {"NormalsOfFloatType",
     floatsOf("N", PrimitiveVariable::Vertex),
     {meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")},
     0,
     0,
     0},
    {"NormalsWrongInTypeAndInterpolationGetTheTypeWarning",
     floatsOf("N", PrimitiveVariable::Uniform),
     {meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")},
     0,
     0,
     0},
    {"NormalsUniform",
     directionsOf("N", PrimitiveVariable::Uniform, 2),
     {NormalsInterpolation},
     0,
     0,
     0},
    {"TangentsOfFloatType",
     floatsOf("uTangent", PrimitiveVariable::Vertex),
     {meshWarning("Variable \"uTangent\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")},
     0,
     0,
     0},
    {"TangentsFaceVaryingRefusedWhileNormalsAccepted",
     both(directionsOf("N", PrimitiveVariable::FaceVarying, 6),
          directionsOf("uTangent", PrimitiveVariable::FaceVarying, 6)),
     {TangentsInterpolation},
     0,
     6,
     0},
    {"AllThreeInOrder",
     both(uvOf(PrimitiveVariable::Uniform, 2),
          both(directionsOf("N", PrimitiveVariable::Uniform, 2),
               directionsOf("uTangent", PrimitiveVariable::Uniform, 2))),
     {UVInterpolation, NormalsInterpolation, TangentsInterpolation},
     0,
     0,
     0},
    // Data the triangles would read beyond its end: left out like any other unusable data.
    {"UVFaceVaryingTooFewValues",
     uvOf(PrimitiveVariable::FaceVarying, 5),
     {meshWarning("Variable \"uv\" has 5 values where 6 are needed - not generating uvs.")},
     0,
     0,
     0},
    {"UVVertexTooFewValues",
     uvOf(PrimitiveVariable::Vertex, 3),
     {meshWarning("Variable \"uv\" has 3 values where 4 are needed - not generating uvs.")},
     0,
     0,
     0},
    {"UVIndexBeyondValues",
     uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1, 3})),
     {meshWarning(
         "Variable \"uv\" has index 3 at position 5 outside its 3 values - not generating uvs.")},
     0,
     0,
     0},
    {"UVNegativeIndex",
     uvOf(PrimitiveVariable::Vertex, 3, ints({0, -1, 2, 2})),
     {meshWarning(
         "Variable \"uv\" has index -1 at position 1 outside its 3 values - not generating uvs.")},
     0,
     0,
     0},
    {"UVFaceVaryingIndicesTooShort",
     uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1})),
     {meshWarning("Variable \"uv\" has 5 indices where 6 are needed - not generating uvs.")},
     0,
     0,
     0},
    {"UVVertexIndicesTooShort",
     uvOf(PrimitiveVariable::Vertex, 3, ints({0, 1, 2})),
     {meshWarning("Variable \"uv\" has 3 indices where 4 are needed - not generating uvs.")},
     0,
     0,
     0},
    {"UVOfADerivedTypeIsNotRead",
     [](MeshPrimitive* mesh)
     {
         setVariable(mesh, "uv", PrimitiveVariable::Vertex,
                     new DerivedV2fVectorData(std::vector<Imath::V2f>(4, Imath::V2f(0.5f))));
     },
     {},
     0,
     0,
     0},
    {"UVIndicesBeyondTheCornersAreNotRead",
     uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1, 0, 99})),
     {},
     3,
     0,
     0},
    {"NormalsFaceVaryingTooFewValues",
     directionsOf("N", PrimitiveVariable::FaceVarying, 4),
     {meshWarning("Variable \"N\" has 4 values where 6 are needed - not generating normals.")},
     0,
     0,
     0},
    {"NormalsVertexTooFewValues",
     directionsOf("N", PrimitiveVariable::Vertex, 3),
     {meshWarning("Variable \"N\" has 3 values where 4 are needed - not generating normals.")},
     0,
     0,
     0},
    {"TangentsTooFewValues",
     directionsOf("uTangent", PrimitiveVariable::Varying, 3),
     {meshWarning(
         "Variable \"uTangent\" has 3 values where 4 are needed - not generating tangents.")},
     0,
     0,
     0},
    {"IndexedFaceVaryingNormalsReadRaw",
     [](MeshPrimitive* mesh)
     {
         setVariable(mesh, "N", PrimitiveVariable::FaceVarying, v3fs(points(3)),
                     ints({0, 1, 2, 2, 1, 0}));
     },
     {meshWarning("Variable \"N\" has 3 values where 6 are needed - not generating normals.")},
     0,
     0,
     0},
};

} // namespace

namespace
{

// Converts `mesh` after the case's set-up, and checks the warnings and what the mesh object kept.
void expectWarnings(const WarningCase& c, const MeshPrimitivePtr& mesh)
{
    c.setUp(mesh.get());
    CapturedMessages messages;

    const auto meshObject = convert(mesh.get());

    EXPECT_EQ(messages.lines(), c.warnings);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(meshObject->get_tex_coords_count(), c.texCoords);
    EXPECT_EQ(meshObject->get_vertex_normal_count(), c.normals);
    EXPECT_EQ(meshObject->get_vertex_tangent_count(), c.tangents);
    const std::vector<std::uint32_t> noIndices(3 * meshObject->get_triangle_count(), None);
    if (c.texCoords == 0)
    {
        EXPECT_EQ(texCoordIndices(*meshObject), noIndices);
    }
    if (c.normals == 0)
    {
        EXPECT_EQ(normalIndices(*meshObject), noIndices);
    }
}

} // namespace

TEST_P(MeshAlgoWarnings, LeaveTheDataOut)
{
    expectWarnings(GetParam(), twoTriangles());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoWarnings, testing::ValuesIn(WarningCases), CaseName());

namespace
{

// On twoQuads(): 6 vertices, 8 corners before triangulation and 12 after. Per-face data is checked
// before the mesh is triangulated, so what the triangulation could not rearrange costs a warning,
// as on triangles, rather than the mesh; data the conversion does not read costs nothing.
const WarningCase QuadWarningCases[] = {
    {"FaceVaryingNormalsFit", directionsOf("N", PrimitiveVariable::FaceVarying, 8), {}, 0, 12, 0},
    {"FaceVaryingNormalsTooFew",
     directionsOf("N", PrimitiveVariable::FaceVarying, 5),
     {meshWarning("Variable \"N\" has 5 values where 8 are needed - not generating normals.")},
     0,
     0,
     0},
    {"FaceVaryingNormalsTooMany",
     directionsOf("N", PrimitiveVariable::FaceVarying, 9),
     {meshWarning("Variable \"N\" has 9 values where 8 are needed - not generating normals.")},
     0,
     0,
     0},
    {"FaceVaryingUVIndicesTooFew",
     uvOf(PrimitiveVariable::FaceVarying, 8, ints(std::vector<int>(7, 0))),
     {meshWarning("Variable \"uv\" has 7 indices where 8 are needed - not generating uvs.")},
     0,
     0,
     0},
    {"UniformUVOfTheWrongSize", uvOf(PrimitiveVariable::Uniform, 1), {UVInterpolation}, 0, 0, 0},
    {"FaceVaryingNormalsOfFloatType",
     floatsOf("N", PrimitiveVariable::FaceVarying),
     {meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")},
     0,
     0,
     0},
    {"UnreadFaceVaryingData",
     [](MeshPrimitive* mesh)
     { setVariable(mesh, "Cs", PrimitiveVariable::FaceVarying, v3fs(points(3))); },
     {},
     0,
     0,
     0},
};

class MeshAlgoQuadWarnings : public testing::TestWithParam<WarningCase>
{
};

} // namespace

TEST_P(MeshAlgoQuadWarnings, LeaveTheDataOut)
{
    expectWarnings(GetParam(), twoQuads());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoQuadWarnings, testing::ValuesIn(QuadWarningCases),
                         CaseName());

// --- Errors ------------------------------------------------------------------------------------

namespace
{

struct ErrorCase
{
    const char* name;
    std::function<Vorn::ObjectPtr()> object;
    std::string message;
};

class MeshAlgoErrors : public testing::TestWithParam<ErrorCase>
{
};

const std::string NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";

const auto withP = [](std::function<void(MeshPrimitive*)> setP)
{
    return [=]() -> Vorn::ObjectPtr
    {
        const MeshPrimitivePtr mesh = twoTriangles();
        setP(mesh.get());
        return mesh;
    };
};

const ErrorCase ErrorCases[] = {
    {"Null", [] { return Vorn::ObjectPtr(); }, "Unsupported primitive"},
    {"NotAMesh", [] { return Vorn::ObjectPtr(new Vorn::FloatData(1)); }, "Unsupported primitive"},
    {"NoP", withP([](MeshPrimitive* mesh) { mesh->variables.erase("P"); }), NoVertexP},
    {"PFaceVarying",
     withP([](MeshPrimitive* mesh)
           { setVariable(mesh, "P", PrimitiveVariable::FaceVarying, v3fs(points(6))); }),
     NoVertexP},
    {"PVarying",
     withP([](MeshPrimitive* mesh)
           { setVariable(mesh, "P", PrimitiveVariable::Varying, v3fs(points(4))); }),
     NoVertexP},
    {"PAsFloatData",
     withP([](MeshPrimitive* mesh)
           { setVariable(mesh, "P", PrimitiveVariable::Vertex, new Vorn::FloatVectorData({1})); }),
     NoVertexP},
    {"PIndexed",
     withP(
         [](MeshPrimitive* mesh) {
             setVariable(mesh, "P", PrimitiveVariable::Vertex, v3fs(points(4)), ints({0, 1, 2, 3}));
         }),
     "Primitive::variableData() can only be used for non-indexed variables. Use "
     "Primitive::expandedVariableData() or access Primitive::variables directly. Primitive "
     "variable name: 'P'"},
    {"PIndexedOfAnotherInterpolation",
     withP(
         [](MeshPrimitive* mesh) {
             setVariable(mesh, "P", PrimitiveVariable::Varying, v3fs(points(4)),
                         ints({0, 1, 2, 3}));
         }),
     NoVertexP},
    {"VertexIdsBeyondP",
     withP([](MeshPrimitive* mesh)
           { setVariable(mesh, "P", PrimitiveVariable::Vertex, v3fs(points(3))); }),
     "MeshPrimitive vertex id 3 is out of range: \"P\" primitive variable has 3 values."},
};

} // namespace

TEST_P(MeshAlgoErrors, ThrowBeforeAnythingIsCreated)
{
    const ErrorCase& c = GetParam();
    const Vorn::ObjectPtr object = c.object();
    std::string message;
    const auto created = entitiesCreatedBy(
        [&] { message = exceptionText([&] { VornAppleseed::MeshAlgo::convert(object.get()); }); });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(created, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoErrors, testing::ValuesIn(ErrorCases), CaseName());

// --- Deformation keys --------------------------------------------------------------------------

namespace
{

// Converts `samples` with the raw-pointer or the reference-counted overload.
auto_release_ptr<MeshObject> convertSamples(const std::vector<Vorn::ObjectPtr>& samples,
                                            bool referenceCounted)
{
    if (referenceCounted)
    {
        return auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(samples));
    }
    return auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(raw(samples)));
}

const Imath::V3f Axes[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Sample i of a deforming twoTriangles(): "P" scaled by i + 1, and "N" and "uTangent" along axes
// that differ from sample to sample, at lengths other than 1.
MeshPrimitivePtr deformationSample(size_t i)
{
    const MeshPrimitivePtr mesh = twoTriangles();
    std::vector<Imath::V3f> p = points(4);
    for (Imath::V3f& point : p)
    {
        point *= float(i + 1);
    }
    setVariable(mesh.get(), "P", PrimitiveVariable::Vertex, v3fs(p));
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(4, Axes[i % 4] * float(i + 2))));
    setVariable(mesh.get(), "uTangent", PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(4, Axes[(i + 1) % 4] * float(i + 2))));
    return mesh;
}

std::vector<Vorn::ObjectPtr> deformationSamples(size_t count)
{
    std::vector<Vorn::ObjectPtr> samples;
    for (size_t i = 0; i < count; ++i)
    {
        samples.push_back(deformationSample(i));
    }
    return samples;
}

GVector3 asGVector(const Imath::V3f& v)
{
    return GVector3(v.x, v.y, v.z);
}

class MeshAlgoKeys : public testing::TestWithParam<std::tuple<size_t, bool>>
{
};

} // namespace

TEST_P(MeshAlgoKeys, KeyIComesFromSampleIPlusOne)
{
    const auto [count, referenceCounted] = GetParam();
    const std::vector<Vorn::ObjectPtr> samples = deformationSamples(count);

    const auto meshObject = convertSamples(samples, referenceCounted);

    ASSERT_TRUE(meshObject);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    ASSERT_EQ(meshObject->get_motion_segment_count(), count - 1);
    EXPECT_EQ(meshObject->get_vertex(1), asGVector(points(4)[1]));
    EXPECT_EQ(meshObject->get_vertex_normal(0), asGVector(Axes[0]));
    for (size_t key = 0; key + 1 < count; ++key)
    {
        SCOPED_TRACE("key " + std::to_string(key));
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
    setVariable(static_cast<MeshPrimitive*>(samples[0].get()), "N", PrimitiveVariable::Vertex,
                new Vorn::FloatVectorData({1, 2, 3, 4}));
    static_cast<MeshPrimitive*>(samples[1].get())->variables.erase("N");
    CapturedMessages messages;

    const auto meshObject = convertSamples(samples, false);

    EXPECT_EQ(messages.lines().size(), 1u);
    EXPECT_EQ(meshObject->get_vertex_normal_count(), 0u);
    EXPECT_EQ(meshObject->get_vertex_tangent_count(), 4u);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

TEST(MeshAlgoKeys, NotFiniteValuesAreReportedPerSample)
{
    // Samples 1 and 3 of four hold a normal that is not a number, sample 3 a tangent too.
    std::vector<Vorn::ObjectPtr> samples = deformationSamples(4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const size_t i : {1, 3})
    {
        auto* mesh = static_cast<MeshPrimitive*>(samples[i].get());
        setVariable(mesh, "N", PrimitiveVariable::Vertex,
                    v3fs({{nan, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    }
    setVariable(static_cast<MeshPrimitive*>(samples[3].get()), "uTangent",
                PrimitiveVariable::Vertex,
                v3fs({{1, 0, 0}, {1, 0, 0}, {nan, nan, nan}, {1, 0, 0}}));
    CapturedMessages messages;

    const auto meshObject = convertSamples(samples, false);

    EXPECT_EQ(messages.lines(),
              (std::vector<std::string>{
                  meshWarning("Variable \"N\" of motion sample 1 has values that are not finite "
                              "- 1 of 4 normals stored as unit directions."),
                  meshWarning("Variable \"N\" of motion sample 3 has values that are not finite "
                              "- 1 of 4 normals stored as unit directions."),
                  meshWarning("Variable \"uTangent\" of motion sample 3 has values that are not "
                              "finite - 1 of 4 tangents stored as unit directions.")}));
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
    setVariable(static_cast<MeshPrimitive*>(samples[1].get()), "N", PrimitiveVariable::Uniform,
                v3fs({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}}), ints({0, 0}));

    const auto meshObject = convertSamples(samples, false);

    EXPECT_EQ(meshObject->get_vertex_normal_pose(0, 0), GVector3(1, 0, 0));
    EXPECT_EQ(meshObject->get_vertex_normal_pose(1, 0), GVector3(0, 0, 1));
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

namespace
{

struct KeyErrorCase
{
    const char* name;
    std::function<std::vector<Vorn::ObjectPtr>()> samples;
    std::string message;
};

class MeshAlgoKeyErrors : public testing::TestWithParam<KeyErrorCase>
{
};

// Two deformation samples with `change` applied to the second.
const auto secondSample = [](std::function<void(MeshPrimitive*)> change)
{
    return [=]
    {
        std::vector<Vorn::ObjectPtr> samples = deformationSamples(2);
        change(static_cast<MeshPrimitive*>(samples[1].get()));
        return samples;
    };
};

const auto erase = [](const char* name)
{ return secondSample([=](MeshPrimitive* mesh) { mesh->variables.erase(name); }); };

const auto asFloats = [](const char* name)
{
    return secondSample(
        [=](MeshPrimitive* mesh)
        { setVariable(mesh, name, PrimitiveVariable::Vertex, new Vorn::FloatVectorData({1})); });
};

const auto resized = [](const char* name, size_t count)
{
    return secondSample(
        [=](MeshPrimitive* mesh)
        { setVariable(mesh, name, PrimitiveVariable::Vertex, v3fs(points(count))); });
};

const KeyErrorCase KeyErrorCases[] = {
    {"ThreeSamples", [] { return deformationSamples(3); },
     "Number of motion samples must be a power of 2."},
    {"NoSamples", [] { return std::vector<Vorn::ObjectPtr>(); },
     "Number of motion samples must be at least 1."},
    {"NullSample",
     [] {
         return std::vector<Vorn::ObjectPtr>{deformationSample(0), nullptr};
     },
     "Unsupported primitive"},
    {"SampleNotAMesh",
     [] {
         return std::vector<Vorn::ObjectPtr>{deformationSample(0), new Vorn::FloatData(1)};
     },
     "Unsupported primitive"},
    {"KeyWithoutP", erase("P"), NoVertexP},
    {"KeyWithIndexedP",
     secondSample(
         [](MeshPrimitive* mesh) {
             mesh->variables["P"].indices = ints({0, 1, 2, 3});
         }),
     "Primitive::variableData() can only be used for non-indexed variables. Use "
     "Primitive::expandedVariableData() or access Primitive::variables directly. Primitive "
     "variable name: 'P'"},
    {"KeyWithAnotherPCount", resized("P", 5),
     "MeshPrimitive \"P\" primitive variable has different number of values than first "
     "deformation sample."},
    {"KeyWithoutNormals", erase("N"), "MeshPrimitive missing normals in motion sample."},
    {"KeyNormalsOfFloatType", asFloats("N"),
     "MeshPrimitive \"N\" primitive variable has unsupported type \"FloatVectorData\" (expected "
     "V3fVectorData)."},
    {"KeyWithAnotherNormalCount", resized("N", 3),
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
    {"KeyWithoutTangents", erase("uTangent"), "MeshPrimitive missing tangents in motion sample."},
    {"KeyTangentsOfFloatType", asFloats("uTangent"),
     "MeshPrimitive \"uTangent\" primitive variable has unsupported type \"FloatVectorData\" "
     "(expected V3fVectorData)."},
    {"KeyWithAnotherTangentCount", resized("uTangent", 5),
     "MeshPrimitive \"uTangent\" primitive variable has different interpolation than first "
     "deformation sample."},
    {"QuadsWithFaceVaryingNormalsOfAnotherCount",
     []
     {
         // The base holds six normals per quad after triangulation; a key's "N" may give them per
         // triangle corner (12) or per corner of the quads (8), but not 7.
         std::vector<Vorn::ObjectPtr> samples;
         for (const size_t count : {8, 7})
         {
             const MeshPrimitivePtr mesh = twoQuads();
             setVariable(mesh.get(), "N", PrimitiveVariable::FaceVarying, v3fs(points(count)));
             samples.push_back(mesh);
         }
         return samples;
     },
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
};

} // namespace

TEST_P(MeshAlgoKeyErrors, ThrowAndLeaveNothing)
{
    const KeyErrorCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoKeyErrors, testing::ValuesIn(KeyErrorCases), CaseName());
