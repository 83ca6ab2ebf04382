// Tests of the checks of the optional mesh variables: what the conversion leaves out, and the
// warning that says why.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

const std::uint32_t None = renderer::Triangle::None;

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

    const auto meshObject = convertMesh(mesh.get());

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
