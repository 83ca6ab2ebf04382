#include "Hair.h"
#include "OutputFolder.h"

#include "CaseName.h"
#include "CurveFileReader.h"
#include "TestFolder.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/PrimitiveVariable.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <Imath/ImathVec.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using TestUtils::CaseName;
using TestUtils::operator<<;
using VornScene::PrimitiveVariable;

const Imath::V3f kUp(0.0f, 0.0f, 1.0f);
const Imath::V3f kLean(0.0f, 0.6f, 0.8f);

// Two unit quads in the plane z = 0 that share no vertex, counter-clockwise seen from +z: face 0
// over x in [0, 1] with vertex ids 4 to 7, face 1 over x in [2, 3] with ids 0 to 3, so that an id
// and a corner's position among the corners never agree. The bound's diagonal is sqrt(10).
VornScene::MeshPrimitivePtr twoQuads(bool clockwise = false)
{
    std::vector<int> ids = {4, 5, 6, 7, 0, 1, 2, 3};
    if (clockwise)
    {
        ids = {7, 6, 5, 4, 3, 2, 1, 0};
    }
    Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData(
        {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        Vorn::GeometricData::Point);
    return new VornScene::MeshPrimitive(new Vorn::IntVectorData({4, 4}),
                                        new Vorn::IntVectorData(ids), "linear", p);
}

// The face hair `h` grows from, for a mesh of `faces` faces.
size_t faceOf(size_t h, size_t faces)
{
    return h * faces / size_t(Hair::kHairCount);
}

// Checks every hair of `curves`, grown over a mesh of faces like twoQuads' (face f over x in
// [xMin[f], xMin[f] + 1], y in [0, 1], z = 0) of bound diagonal `diagonal`: its topology, that it
// starts at a root on its face, that it rises by the hair's length along `normals[f]`, bending
// sideways by a quarter of it, and that its widths taper. `faces` is the face of each hair.
void expectHairs(const VornScene::CurvesPrimitive& curves, const std::vector<size_t>& faces,
                 const std::vector<float>& xMin, const std::vector<Imath::V3f>& normals,
                 float diagonal)
{
    ASSERT_EQ(curves.numCurves(), faces.size());
    EXPECT_EQ(curves.basis(), Vorn::CubicBasisf::bSpline());
    EXPECT_FALSE(curves.periodic());
    const auto* p = curves.variableData<Vorn::V3fVectorData>("P", PrimitiveVariable::Vertex);
    const auto* width =
        curves.variableData<Vorn::FloatVectorData>("width", PrimitiveVariable::Vertex);
    ASSERT_TRUE(p && width);
    const size_t n = size_t(Hair::kHairVertices);
    ASSERT_EQ(p->readable().size(), faces.size() * n);
    ASSERT_EQ(width->readable().size(), faces.size() * n);

    const float length = Hair::kHairLength * diagonal;
    const float rootWidth = Hair::kHairRootWidth * length;
    const float tolerance = 1e-5f;
    for (size_t h = 0; h < faces.size(); ++h)
    {
        SCOPED_TRACE("hair " + std::to_string(h));
        EXPECT_EQ(curves.verticesPerCurve()->readable()[h], Hair::kHairVertices);
        const Imath::V3f* points = p->readable().data() + h * n;
        const float* widths = width->readable().data() + h * n;

        // A B-spline starts at (P0 + 4 P1 + P2) / 6: the root, P1, on the hair's face.
        const Imath::V3f root = points[1];
        const Imath::V3f start = (points[0] + 4.0f * points[1] + points[2]) / 6.0f;
        EXPECT_LT((start - root).length(), tolerance);
        const size_t face = faces[h];
        EXPECT_EQ(root.z, 0.0f);
        EXPECT_GE(root.x, xMin[face]);
        EXPECT_LE(root.x, xMin[face] + 1.0f);
        EXPECT_GE(root.y, 0.0f);
        EXPECT_LE(root.y, 1.0f);

        const Imath::V3f rise = points[n - 1] - root;
        EXPECT_NEAR(rise.dot(normals[face]), length, tolerance);
        EXPECT_NEAR((rise - normals[face] * length).length(), 0.25f * length, tolerance);

        EXPECT_FLOAT_EQ(widths[0], rootWidth);
        EXPECT_FLOAT_EQ(widths[1], rootWidth);
        for (size_t i = 2; i < n; ++i)
        {
            EXPECT_LT(widths[i], widths[i - 1]);
        }
        EXPECT_NEAR(widths[n - 1], 0.1f * rootWidth, 1e-6f * rootWidth);
    }
}

// The faces of all kHairCount hairs over a mesh of `count` faces.
std::vector<size_t> allFaces(size_t count)
{
    std::vector<size_t> faces;
    for (size_t h = 0; h < size_t(Hair::kHairCount); ++h)
    {
        faces.push_back(faceOf(h, count));
    }
    return faces;
}

struct NormalCase
{
    const char* name;
    // twoQuads()'s "N"; none when its data is null.
    PrimitiveVariable n;
    // The direction of the hairs of face 0 and of face 1.
    Imath::V3f face0;
    Imath::V3f face1;
};

PrimitiveVariable normals(PrimitiveVariable::Interpolation interpolation,
                          const std::vector<Imath::V3f>& values, std::vector<int> indices = {})
{
    return PrimitiveVariable(interpolation,
                             new Vorn::V3fVectorData(values, Vorn::GeometricData::Normal),
                             indices.empty() ? nullptr : new Vorn::IntVectorData(indices));
}

// Usable normals, each variable leaning face 1's hairs (or all of them); then unusable ones, with
// which the hairs follow the faces' own normal, up.
std::vector<NormalCase> normalCases()
{
    using P = PrimitiveVariable;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<int> byFace = {1, 1, 1, 1, 0, 0, 0, 0};
    return {
        {"NoN", P(), kUp, kUp},
        {"FaceVarying", normals(P::FaceVarying, {kUp, kUp, kUp, kUp, kLean, kLean, kLean, kLean}),
         kUp, kLean},
        {"FaceVaryingIndexed", normals(P::FaceVarying, {kLean, kUp}, byFace), kUp, kLean},
        // Face 0 holds vertices 4 to 7, face 1 vertices 0 to 3.
        {"Vertex", normals(P::Vertex, {kLean, kLean, kLean, kLean, kUp, kUp, kUp, kUp}), kUp,
         kLean},
        {"VaryingIndexed", normals(P::Varying, {kUp, kLean}, byFace), kUp, kLean},
        {"Uniform", normals(P::Uniform, {kUp, kLean}), kUp, kLean},
        {"Constant", normals(P::Constant, {kLean}), kLean, kLean},
        // Not at unit length: normalised.
        {"Long", normals(P::Uniform, {kUp * 3.0f, kLean * 0.5f}), kUp, kLean},
        {"WrongSize", normals(P::Uniform, {kLean, kLean, kLean}), kUp, kUp},
        {"IndexOutOfRange", normals(P::Uniform, {kLean}, {0, 1}), kUp, kUp},
        {"NegativeIndex", normals(P::Uniform, {kLean}, {0, -1}), kUp, kUp},
        {"TooFewIndices", normals(P::Uniform, {kLean}, {0}), kUp, kUp},
        {"InvalidInterpolation", normals(P::Invalid, {kLean}), kUp, kUp},
        {"NotVectors", P(P::Uniform, new Vorn::FloatVectorData({0.6f, 0.8f})), kUp, kUp},
        {"OneValueNotInAVector", P(P::Constant, new Vorn::V3fData(kLean)), kUp, kUp},
        // Usable, but giving no direction: the face's own is taken hair by hair.
        {"ZeroOnFace1", normals(P::Uniform, {kLean, Imath::V3f(0.0f)}), kLean, kUp},
        {"NotFiniteOnFace0", normals(P::Uniform, {Imath::V3f(nan, 0.0f, 1.0f), kLean}), kUp, kLean},
    };
}

class HairNormals : public testing::TestWithParam<NormalCase>
{
};

} // namespace

TEST_P(HairNormals, GrowFromTheFacesAlongTheNormal)
{
    VornScene::MeshPrimitivePtr mesh = twoQuads();
    if (GetParam().n.data)
    {
        mesh->variables["N"] = GetParam().n;
    }
    VornScene::CurvesPrimitivePtr hair = Hair::grow(*mesh);
    expectHairs(*hair, allFaces(2), {0.0f, 2.0f}, {GetParam().face0, GetParam().face1},
                std::sqrt(10.0f));
    // The same mesh, the same hairs.
    EXPECT_TRUE(Hair::grow(*mesh)->isEqualTo(hair.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, HairNormals, testing::ValuesIn(normalCases()), CaseName());

TEST(Hair, FollowsTheWindingWithoutNormals)
{
    VornScene::CurvesPrimitivePtr hair = Hair::grow(*twoQuads(true));
    expectHairs(*hair, allFaces(2), {0.0f, 2.0f}, {-kUp, -kUp}, std::sqrt(10.0f));
}

TEST(Hair, LeavesOutFacesWithoutPositionsOrDirection)
{
    // Face 0 a unit quad over x in [0, 1]; face 1 a triangle of no area, on the quad's diagonal;
    // face 2 a triangle with a vertex id past the positions. The bound's diagonal is sqrt(2).
    Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}}, Vorn::GeometricData::Point);
    VornScene::MeshPrimitivePtr mesh = new VornScene::MeshPrimitive(
        new Vorn::IntVectorData({4, 3, 3}), new Vorn::IntVectorData({0, 1, 2, 3, 0, 4, 2, 0, 1, 5}),
        "linear", p);
    std::vector<size_t> faces;
    for (size_t h = 0; h < size_t(Hair::kHairCount); ++h)
    {
        if (faceOf(h, 3) == 0)
        {
            faces.push_back(0);
        }
    }
    expectHairs(*Hair::grow(*mesh), faces, {0.0f}, {kUp}, std::sqrt(2.0f));

    // A usable "N" gives the face without area a direction; the face without positions still
    // grows nothing.
    mesh->variables["N"] = normals(PrimitiveVariable::Uniform, {kUp, kLean, kUp});
    faces.clear();
    for (size_t h = 0; h < size_t(Hair::kHairCount); ++h)
    {
        if (faceOf(h, 3) < 2)
        {
            faces.push_back(faceOf(h, 3));
        }
    }
    expectHairs(*Hair::grow(*mesh), faces, {0.0f, 0.0f}, {kUp, kLean}, std::sqrt(2.0f));
}

TEST(Hair, NoneWithoutPositions)
{
    VornScene::MeshPrimitivePtr mesh = new VornScene::MeshPrimitive(
        new Vorn::IntVectorData({3}), new Vorn::IntVectorData({0, 1, 2}));
    VornScene::CurvesPrimitivePtr hair = Hair::grow(*mesh);
    EXPECT_EQ(hair->numCurves(), 0u);
    EXPECT_EQ(hair->basis(), Vorn::CubicBasisf::bSpline());
}

// The hair as the example writes it (--write): a file of appleseed's version 2, which appleseed's
// reader reads whole into the object's stored segments, Bezier windows of the B-spline hairs.
TEST(Hair, IsWrittenAsAFileAppleseedReadsWhole)
{
    const foundation::auto_release_ptr<renderer::CurveObject> curves =
        Hair::growAndConvert("quads", *twoQuads());
    ASSERT_EQ(curves->get_curve3_count(), size_t(Hair::kHairCount) * (Hair::kHairVertices - 3));
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("hair.binarycurve");
    const std::uintmax_t size = OutputFolder::writeCurves(curves.ref(), path);
    EXPECT_EQ(size, std::filesystem::file_size(path));

    EXPECT_EQ(TestUtils::CurveFileReader(path).version(), 2);
    const TestUtils::ReadSegments read = TestUtils::readSegments(path);
    EXPECT_EQ(read.basis, int(foundation::CurveBasis::Bezier));
    TestUtils::expectSameStrands(read.segments, TestUtils::storedSegments(curves.ref()));
}
