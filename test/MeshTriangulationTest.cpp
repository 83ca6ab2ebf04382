// Tests of how the mesh conversion splits polygons into triangles: convex faces, concave ones,
// faces with holes or touching themselves, degenerate ones, and runs of quads.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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

Imath::V3d asV3d(const GVector3& v)
{
    return Imath::V3d(v.x, v.y, v.z);
}

// Twice the vector area of a polygon (Newell's normal).
Imath::V3d doubleArea(const std::vector<Imath::V3d>& corners)
{
    Imath::V3d sum(0.0);
    for (size_t i = 0; i < corners.size(); ++i)
    {
        sum += corners[i].cross(corners[(i + 1) % corners.size()]);
    }
    return sum;
}

std::vector<Imath::V2f> reversed(std::vector<Imath::V2f> corners)
{
    std::reverse(corners.begin(), corners.end());
    return corners;
}

const std::vector<Imath::V2f> LShape = {{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}};
const std::vector<Imath::V2f> Comb = {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1},
                                      {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

struct PolygonCase
{
    const char* name;
    std::vector<Imath::V3f> corners;
    // The triangles as vertex ids (the face's ids are 0 ... n - 1), worked by hand: ear clipping
    // walks the ring from corner 0 and cuts the first corner that is an ear, then goes on from
    // the corner after it; a face it cannot split is cut where it touches itself, the triangles
    // (a - 1, a, b) and (b - 1, b, a) first, then the piece b ... a - 1, then a ... b - 1.
    std::vector<Corners> expected;
    // False for a face that crosses itself: it has no area for the triangles to match.
    bool simple = true;
};

class MeshAlgoPolygons : public testing::TestWithParam<PolygonCase>
{
};

const PolygonCase PolygonCases[] = {
    {"ConvexHexagonKeepsTheFan",
     inPlane({{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}}),
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}},
    {"DartWithTheReflexCornerAt1",
     inPlane({{2, 2}, {1, 1}, {0, 2}, {1, 0}}),
     {{3, 0, 1}, {3, 1, 2}}},
    {"DartWithTheReflexCornerAt3",
     inPlane({{0, 2}, {1, 0}, {2, 2}, {1, 1}}),
     {{3, 0, 1}, {3, 1, 2}}},
    // Corner 0 is an ear; 1 is the reflex corner, 2 and 3 are ears, and what is left is (1, 4, 5).
    {"LShapedHexagon", inPlane(LShape), {{5, 0, 1}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}}},
    {"LShapedHexagonClockwise",
     inPlane(reversed(LShape)),
     {{5, 0, 1}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}}},
    {"LShapedHexagonInATiltedPlane",
     inPlane(LShape, true),
     {{5, 0, 1}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}}},
    // The reflex corners 4 and 9 block the ears at 0 and 1; the teeth go first, then the base.
    {"Comb",
     inPlane(Comb),
     {{1, 2, 3},
      {1, 3, 4},
      {1, 4, 5},
      {5, 6, 7},
      {5, 7, 8},
      {9, 10, 11},
      {9, 11, 0},
      {9, 0, 1},
      {1, 5, 8},
      {1, 8, 9}}},
    // A square with a square hole, joined by an edge walked both ways: positions repeat.
    {"SquareWithAHoleJoinedByABridge",
     inPlane({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}}),
     {{9, 0, 1}, {3, 4, 5}, {3, 5, 6}, {3, 6, 7}, {8, 9, 1}, {8, 1, 2}, {2, 3, 7}, {2, 7, 8}}},
    // Holes that touch the outer corner (0, 0) without a bridge edge, where the fan would cover
    // 18 instead of 14. In the second, the hole's corner at (0, 0) sits on the square's edge and
    // does not turn left: the ear test must not count it as inside the ear at the square's own
    // corner (0, 0), which it only touches.
    {"SquareWithAHoleTouchingACorner",
     inPlane({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 2}, {2, 2}, {2, 1}}),
     {{7, 0, 1}, {7, 1, 2}, {3, 4, 5}, {3, 5, 6}, {6, 7, 2}, {6, 2, 3}}},
    {"SquareWithAHoleAlongAnEdgeTouchingACorner",
     inPlane({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {0, 2}, {2, 1}}),
     {{6, 0, 1}, {6, 1, 2}, {6, 2, 3}, {5, 6, 3}, {5, 3, 4}}},
    // The same hole and a small triangle outside, all three at (0, 0): ear clipping fails, and
    // of the three corners there only the first and the last cut the face into pieces that turn
    // with it (the square with its hole, and the triangle); the fan would turn (0, 5, 6) and
    // (0, 6, 7) over.
    {"SquareWithAHoleAndATriangleTouchingACorner",
     inPlane({{0, 0},
              {4, 0},
              {4, 4},
              {0, 4},
              {0, 0},
              {1, 2},
              {2, 2},
              {2, 1},
              {0, 0},
              {-2, -1},
              {-1, -2}}),
     {{10, 0, 8},
      {7, 8, 0},
      {8, 9, 10},
      {7, 0, 1},
      {7, 1, 2},
      {3, 4, 5},
      {3, 5, 6},
      {6, 7, 2},
      {6, 2, 3}}},
    // The reflex corner (2, 1) lies on the diagonal (4, 0)-(0, 2) of an ear: it must block that
    // ear, else the split covers 10 instead of 6.
    {"NotchedPentagonWithTheNotchOnADiagonal",
     inPlane({{0, 0}, {4, 0}, {4, 2}, {2, 1}, {0, 2}}),
     {{1, 2, 3}, {3, 4, 0}, {3, 0, 1}}},
    // Points on a straight edge turn by rounding alone once tilted out of the z = 0 plane: a
    // relative tolerance keeps such a convex face on its fan.
    {"ConvexHexagonWithPointsOnAnEdgeInATiltedPlane",
     inPlane({{0, 0}, {0.1f, 0}, {0.7f, 0}, {3, 0}, {3, 1.3f}, {0, 1.3f}}, true),
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}},
    // Faces that touch themselves at one corner without a bridge edge: split into the pieces
    // that meet there, with zero-area triangles at the corner to keep n - 2 triangles.
    {"TwoTrianglesMeetingAtACorner",
     inPlane({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}),
     {{1, 2, 5}, {4, 5, 2}, {5, 0, 1}, {2, 3, 4}}},
    // Listed from the corner where they meet: the cut's first triangle reaches back round the
    // face to its last corner.
    {"TwoTrianglesMeetingAtCorner0",
     inPlane({{1, 1}, {2, 2}, {0, 2}, {1, 1}, {0, 0}, {2, 0}}),
     {{5, 0, 3}, {2, 3, 0}, {3, 4, 5}, {0, 1, 2}}},
    {"TwoSquaresMeetingAtACorner",
     inPlane({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}),
     {{1, 2, 6}, {5, 6, 2}, {6, 7, 0}, {6, 0, 1}, {2, 3, 4}, {2, 4, 5}}},
    {"TwoSquaresMeetingAtACornerClockwise",
     inPlane(reversed({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}})),
     {{0, 1, 5}, {4, 5, 1}, {5, 6, 7}, {5, 7, 0}, {1, 2, 3}, {1, 3, 4}}},
    {"TwoSquaresMeetingAtACornerInATiltedPlane",
     inPlane({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, true),
     {{1, 2, 6}, {5, 6, 2}, {6, 7, 0}, {6, 0, 1}, {2, 3, 4}, {2, 4, 5}}},
    // Four pieces meeting at one point, one of them an L, are cut off one at a time.
    {"FourPiecesMeetingAtOnePoint",
     inPlane({{2, 2},
              {3, 0},
              {4, 0},
              {4, 1},
              {2, 2},
              {4, 3},
              {4, 4},
              {3, 4},
              {3, 3},
              {2, 4},
              {2, 2},
              {0, 4},
              {0, 3},
              {2, 2},
              {0, 1},
              {0, 0},
              {1, 0}}),
     {{16, 0, 4},
      {3, 4, 0},
      {16, 4, 10},
      {9, 10, 4},
      {16, 10, 13},
      {12, 13, 10},
      {13, 14, 15},
      {13, 15, 16},
      {10, 11, 12},
      {5, 6, 7},
      {5, 7, 8},
      {8, 9, 4},
      {8, 4, 5},
      {0, 1, 2},
      {0, 2, 3}}},
    // A chain of three triangles, each touching the next at a corner: the second piece cut off
    // touches itself again.
    {"ChainOfThreeTrianglesTouchingAtCorners",
     inPlane({{0, 0}, {2, 0}, {1, 1}, {3, 1}, {2, 2}, {4, 2}, {3, 3}, {2, 2}, {1, 1}}),
     {{1, 2, 8}, {7, 8, 2}, {8, 0, 1}, {3, 4, 7}, {6, 7, 4}, {7, 2, 3}, {4, 5, 6}}},
    // No clean split exists: the fan, deterministically.
    {"SelfIntersectingFallsBackToTheFan",
     inPlane({{0, 0}, {1, 1}, {1, 0}, {0, 1}}),
     {{0, 1, 2}, {0, 2, 3}},
     false},
    // Far beyond what single precision can square: split in double precision.
    {"HugeDart",
     inPlane({{2e30f, 2e30f}, {1e30f, 1e30f}, {0, 2e30f}, {1e30f, 0}}),
     {{3, 0, 1}, {3, 1, 2}}},
    {"NotANumberCornerKeepsTheFan",
     inPlane({{2, 2}, {1, 1}, {std::nanf(""), 2}, {1, 0}}),
     {{0, 1, 2}, {0, 2, 3}},
     false},
    {"InfiniteCornerKeepsTheFan",
     inPlane({{2, 1}, {1, 1}, {1, 2}, {0, std::numeric_limits<float>::infinity()}, {0, 0}, {2, 0}}),
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
     false},
    {"AllCornersAtOnePointKeepTheFan",
     inPlane({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}),
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"DegenerateFallsBackToTheFan",
     inPlane({{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
     {{0, 1, 2}, {0, 2, 3}}},
};

} // namespace

TEST_P(MeshAlgoPolygons, CoverTheFaceInItsWinding)
{
    const PolygonCase& c = GetParam();
    const size_t n = c.corners.size();
    std::vector<int> ids(n);
    std::vector<Imath::V2f> uvs;
    for (size_t i = 0; i < n; ++i)
    {
        ids[i] = int(i);
        uvs.emplace_back(float(i), 0.5f);
    }
    const MeshPrimitivePtr mesh = makeMesh({int(n)}, ids, c.corners);
    setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(uvs));

    const auto meshObject = convertMesh(mesh.get());

    ASSERT_EQ(meshObject->get_triangle_count(), n - 2);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(vertexTriangles(*meshObject), c.expected);
    std::vector<Imath::V3d> polygon;
    for (const Imath::V3f& p : c.corners)
    {
        polygon.emplace_back(p.x, p.y, p.z);
    }
    const Imath::V3d faceArea = doubleArea(polygon);
    // Areas are measured in the face's plane: a triangle of corners on one straight edge that
    // rounding has moved out of that plane has an area vector lying in the plane.
    const Imath::V3d faceNormal = faceArea.normalized();
    double area = 0;
    for (size_t t = 0; t < n - 2; ++t)
    {
        const auto f = fieldsOf(meshObject->get_triangle(t));
        const Imath::V3d triangleArea =
            doubleArea({asV3d(meshObject->get_vertex(f[0])), asV3d(meshObject->get_vertex(f[1])),
                        asV3d(meshObject->get_vertex(f[2]))});
        const double inPlane = triangleArea.dot(faceNormal);
        if (c.simple)
        {
            EXPECT_GE(inPlane, -1e-12 * faceArea.length())
                << "triangle " << t << " is turned over by more than rounding";
        }
        area += std::fabs(inPlane);
        // The face-varying "uv" of each corner names that corner.
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(meshObject->get_tex_coords(f[6 + k]).x, float(f[k]))
                << "triangle " << t << " corner " << k;
        }
    }
    if (c.simple)
    {
        EXPECT_NEAR(area, faceArea.length(), 1e-9 * faceArea.length());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoPolygons, testing::ValuesIn(PolygonCases), CaseName());

TEST(MeshAlgoPolygons, FacesKeepTheirOrderAndIndexedCornerData)
{
    // A triangle, the dart with its reflex corner at 1, and a convex quad: the dart's triangles
    // come in its place, and indexed face-varying "uv" and face-varying "N" follow its corners.
    const MeshPrimitivePtr mesh = makeMesh({3, 4, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                           {{0, 0, 0},
                                            {1, 0, 0},
                                            {0, 1, 0},
                                            {2, 2, 0},
                                            {1, 1, 0},
                                            {0, 2, 0},
                                            {1, 0, 0},
                                            {0, 0, 0},
                                            {1, 0, 0},
                                            {1, 1, 0},
                                            {0, 1, 0}});
    setVariable(mesh.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(std::vector<Imath::V2f>(11)),
                ints({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    std::vector<Imath::V3f> normals;
    for (int i = 0; i < 11; ++i)
    {
        normals.emplace_back(0, 0, float(i + 1));
    }
    normals[4] = Imath::V3f(0, 1, 0);
    setVariable(mesh.get(), "N", PrimitiveVariable::FaceVarying, v3fs(normals));

    const auto meshObject = convertMesh(mesh.get());

    EXPECT_EQ(vertexTriangles(*meshObject),
              (std::vector<Corners>{{0, 1, 2}, {6, 3, 4}, {6, 4, 5}, {7, 8, 9}, {7, 9, 10}}));
    std::vector<std::uint32_t> texCoords;
    for (size_t t = 0; t < meshObject->get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(meshObject->get_triangle(t));
        texCoords.insert(texCoords.end(), {f[6], f[7], f[8]});
        EXPECT_EQ(f[3], 3 * t);
    }
    EXPECT_EQ(texCoords,
              (std::vector<std::uint32_t>{10, 9, 8, 4, 7, 6, 4, 6, 5, 3, 2, 1, 3, 1, 0}));
    // The dart's second triangle starts at corner 6 of the mesh and then has its reflex corner 4.
    ASSERT_EQ(meshObject->get_vertex_normal_count(), 15u);
    EXPECT_EQ(meshObject->get_vertex_normal(6), GVector3(0, 0, 1));
    EXPECT_EQ(meshObject->get_vertex_normal(7), GVector3(0, 1, 0));
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
}

TEST(MeshAlgoPolygons, EveryQuadOfARunIsSplitAsOnItsOwn)
{
    // Runs of quads are tested several at a time: each kind of quad, at every place in runs of
    // eight and of eleven and in a run of eight of its own kind, between triangles that end the
    // runs, must come out as its triangles worked by hand, which are also what it gives converted
    // alone. Every face has corners of its own, and the mesh ends with a run of eight whose last
    // face reads the last point.
    struct Face
    {
        std::vector<Imath::V3f> corners;
        std::vector<Corners> triangles;
    };
    const std::vector<Corners> fan = {{0, 1, 2}, {0, 2, 3}};
    // Each dart below has an ear at corner 0, the first corner ear clipping tries.
    const std::vector<Corners> dart = {{3, 0, 1}, {3, 1, 2}};
    const std::vector<Face> kinds = {
        {inPlane({{0, 2}, {1, 0}, {2, 2}, {1, 1}}), dart},
        {inPlane({{2, 2}, {1, 1}, {0, 2}, {1, 0}}), dart},
        // Crossing itself, not a number, all on one line: the fan.
        {inPlane({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), fan},
        {inPlane({{2, 2}, {1, 1}, {std::nanf(""), 2}, {1, 0}}), fan},
        {inPlane({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), fan},
        {inPlane({{2e30f, 2e30f}, {1e30f, 1e30f}, {0, 2e30f}, {1e30f, 0}}), dart},
        // Its fan's second triangle turns against the normal by less than the margin: a margin
        // of the wrong sign would keep the fan.
        {inPlane({{0, 0}, {2, 0}, {2, 2}, {1.0001f, 0.9999f}}), dart},
    };
    const Face square = {inPlane({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), fan};
    const Face triangle = {inPlane({{0, 0}, {1, 0}, {0, 1}}), {{0, 1, 2}}};
    for (const Face& kind : kinds)
    {
        const auto alone = convertMesh(makeMesh({4}, {0, 1, 2, 3}, kind.corners).get());
        EXPECT_EQ(vertexTriangles(*alone), kind.triangles);
    }
    std::vector<const Face*> faces;
    for (const Face& kind : kinds)
    {
        for (const size_t run : {8, 11})
        {
            for (size_t place = 0; place < run; ++place)
            {
                for (size_t q = 0; q < run; ++q)
                {
                    faces.push_back(q == place ? &kind : &square);
                }
                faces.push_back(&triangle);
            }
        }
    }
    // And runs made of one kind alone.
    for (const Face& kind : kinds)
    {
        for (size_t q = 0; q < 8; ++q)
        {
            faces.push_back(&kind);
        }
        faces.push_back(&triangle);
    }
    for (size_t q = 0; q < 8; ++q)
    {
        faces.push_back(q == 7 ? &kinds[0] : &square);
    }

    std::vector<int> sizes;
    std::vector<int> ids;
    std::vector<Imath::V3f> corners;
    std::vector<Corners> expected;
    for (const Face* face : faces)
    {
        const auto base = std::uint32_t(corners.size());
        for (const Corners& t : face->triangles)
        {
            expected.push_back({base + t[0], base + t[1], base + t[2]});
        }
        sizes.push_back(int(face->corners.size()));
        for (const Imath::V3f& corner : face->corners)
        {
            ids.push_back(int(corners.size()));
            corners.push_back(corner);
        }
    }

    const auto meshObject = convertMesh(makeMesh(sizes, ids, corners).get());

    EXPECT_EQ(vertexTriangles(*meshObject), expected);
}

namespace
{

// Large faces, whose ears the conversion searches through an index of the corners near each ear
// rather than corner by corner. Their corners are on an integer grid, so that every turn and
// every side test is exact and the ears are the geometry's alone.
struct LargePolygonCase
{
    const char* name;
    std::vector<Imath::V2d> corners;
    // False for a face that crosses itself: it has no area for the triangles to match.
    bool simple = true;
};

// The ears of ear clipping as the conversion defines them, corner by corner, without an index:
// from corner 0, a corner that turns left is cut off unless a corner of the ring that does not
// turn left lies in its triangle or on its edges, away from the triangle's own corners' places;
// after a cut the corner after it is tried, and the last three corners make the last triangle.
// Empty when a whole round finds no ear, or the last triangle is turned over (where the face
// crosses itself).
std::vector<Corners> plainEarClipping(const std::vector<Imath::V2d>& p)
{
    const size_t n = p.size();
    std::vector<size_t> previous(n), next(n);
    for (size_t i = 0; i < n; ++i)
    {
        previous[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    const auto turn = [&](size_t a, size_t b, size_t c)
    { return (p[b] - p[a]).cross(p[c] - p[b]); };
    const auto turnsLeft = [&](size_t corner)
    { return turn(previous[corner], corner, next[corner]) > 0; };
    const auto isEar = [&](size_t corner)
    {
        const size_t a = previous[corner], b = corner, c = next[corner];
        if (!turnsLeft(corner))
        {
            return false;
        }
        for (size_t o = next[c]; o != a; o = next[o])
        {
            const bool inside = (p[b] - p[a]).cross(p[o] - p[a]) >= 0 &&
                                (p[c] - p[b]).cross(p[o] - p[b]) >= 0 &&
                                (p[a] - p[c]).cross(p[o] - p[c]) >= 0;
            if (inside && p[o] != p[a] && p[o] != p[b] && p[o] != p[c] && !turnsLeft(o))
            {
                return false;
            }
        }
        return true;
    };
    std::vector<Corners> triangles;
    size_t corner = 0;
    size_t tried = 0;
    for (size_t remaining = n; remaining > 3;)
    {
        if (isEar(corner))
        {
            triangles.push_back({std::uint32_t(previous[corner]), std::uint32_t(corner),
                                 std::uint32_t(next[corner])});
            next[previous[corner]] = next[corner];
            previous[next[corner]] = previous[corner];
            corner = next[corner];
            --remaining;
            tried = 0;
        }
        else if (++tried == remaining)
        {
            return {};
        }
        else
        {
            corner = next[corner];
        }
    }
    if (turn(previous[corner], corner, next[corner]) < 0)
    {
        return {};
    }
    triangles.push_back(
        {std::uint32_t(previous[corner]), std::uint32_t(corner), std::uint32_t(next[corner])});
    return triangles;
}

// Corners at even angles round the origin, counter-clockwise, at the radii `radius(i)` gives,
// rounded to the grid.
template <typename Radius>
std::vector<Imath::V2d> roundOutline(size_t count, Radius&& radius)
{
    std::vector<Imath::V2d> result;
    for (size_t i = 0; i < count; ++i)
    {
        const double angle = 2 * M_PI * double(i) / double(count);
        const double r = radius(i);
        result.emplace_back(std::round(r * std::cos(angle)), std::round(r * std::sin(angle)));
    }
    return result;
}

// A comb of `teeth` teeth, each 1 wide and `height` high, 1 apart, on a back 1 high; `tangle`
// follows the top of tooth `tangled`.
std::vector<Imath::V2d> comb(int teeth, int height, int tangled = -1,
                             const std::vector<Imath::V2d>& tangle = {})
{
    std::vector<Imath::V2d> result = {{0, 0}, {2.0 * teeth - 1, 0}};
    for (int t = teeth - 1; t >= 0; --t)
    {
        result.emplace_back(2.0 * t + 1, height);
        result.emplace_back(2.0 * t, height);
        if (t == tangled)
        {
            result.insert(result.end(), tangle.begin(), tangle.end());
        }
        if (t > 0)
        {
            result.emplace_back(2.0 * t, 1);
            result.emplace_back(2.0 * t - 1, 1);
        }
    }
    return result;
}

std::vector<LargePolygonCase> largePolygonCases()
{
    std::vector<LargePolygonCase> cases;
    // Spikes of one length at every size, ears as long as the face is wide.
    cases.push_back(
        {"StarOf600Spikes", roundOutline(1200, [](size_t i) { return i % 2 ? 6000.0 : 10000.0; })});
    // The same with its inner corners a unit in or out at random: the ring left once the spikes
    // are cut is no longer convex, so the ears fanned across it, as long as the face is wide,
    // have blockers near all three of their corners. The larger one is indexed with a copy of
    // its blockers' positions.
    std::mt19937 ragged(5);
    std::uniform_int_distribution<int> step(-1, 1);
    const auto raggedStar = [&](size_t corners)
    {
        return roundOutline(corners,
                            [&](size_t i) { return i % 2 ? 6000.0 + step(ragged) : 10000.0; });
    };
    cases.push_back({"StarOf600SpikesWithARaggedInnerRing", raggedStar(1200)});
    cases.push_back({"StarOf2100SpikesWithARaggedInnerRing", raggedStar(4200)});
    // Each corner convex or reflex at random, as a traced outline.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> jitter(-40, 40);
    std::vector<double> radii(4000);
    for (double& r : radii)
    {
        r = 100000.0 + jitter(random);
    }
    cases.push_back(
        {"RandomConcaveOutline", roundOutline(4000, [&](size_t i) { return radii[i]; })});
    cases.push_back({"CombOf300Teeth", comb(300, 50)});
    // One corner far out crowds all the others into few cells of the index.
    std::vector<Imath::V2d> crowded = comb(200, 20);
    crowded.insert(crowded.begin() + 1, Imath::V2d(200, -1000000));
    cases.push_back({"CombWithOneFarCorner", crowded});
    // Holes in a row, each joined to the outer corner (0, 0) by an edge walked both ways: corners
    // repeat.
    std::vector<Imath::V2d> holes = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int h = 0; h < 30; ++h)
    {
        const double x = 10 + 32 * h;
        const double y = 100;
        holes.insert(holes.end(),
                     {{0, 0}, {x, y}, {x, y + 20}, {x + 20, y + 20}, {x + 20, y}, {x, y}});
    }
    cases.push_back({"SquareWithThirtyBridgedHoles", holes});
    // A thick spiral of five turns: the ring winds round, far from its own start.
    std::vector<Imath::V2d> spiral;
    const int steps = 600;
    for (int s = 0; s <= steps; ++s)
    {
        const double t = 10 * M_PI * s / steps;
        spiral.emplace_back(std::round((2000 + 400 * t) * std::cos(t)),
                            std::round((2000 + 400 * t) * std::sin(t)));
    }
    for (int s = steps; s >= 0; --s)
    {
        const double t = 10 * M_PI * s / steps;
        spiral.emplace_back(std::round((1000 + 400 * t) * std::cos(t)),
                            std::round((1000 + 400 * t) * std::sin(t)));
    }
    cases.push_back({"ThickSpiralOfFiveTurns", spiral});
    // Teeth whose corners cross each other and the teeth beside them, which ear clipping still
    // cuts into ears: there cutting an ear can turn the corner before or after it from left to
    // not left, which the index must then find, also outside the box of the blockers it had.
    cases.push_back({"CombWithATangleWhoseCutsTurnTheCornerAfter",
                     comb(12, 4, 3, {{6, 3}, {7, 5}, {8, 6}, {6, 5}}), false});
    cases.push_back({"CombWithATangleWhoseCutsTurnTheCornerBefore",
                     comb(16, 4, 11, {{21, 3}, {22, 3}, {23, 3}, {20, 6}, {20, 5}}), false});
    cases.push_back({"CombWithATangleWhoseCutsMakeABlockerFarFromTheOthers",
                     comb(24, 7, 16, {{36, 5}, {36, 6}, {34, 7}, {31, 7}, {33, 6}, {28, 10}}),
                     false});
    return cases;
}

class MeshAlgoLargePolygons : public testing::TestWithParam<LargePolygonCase>
{
};

} // namespace

TEST_P(MeshAlgoLargePolygons, CutTheEarsOfPlainEarClipping)
{
    const std::vector<Imath::V2d>& corners = GetParam().corners;
    const size_t n = corners.size();
    const std::vector<Corners> expected = plainEarClipping(corners);
    ASSERT_EQ(expected.size(), n - 2) << "the outline must be one that ear clipping splits";
    std::vector<int> ids(n);
    std::vector<Imath::V3f> points;
    for (size_t i = 0; i < n; ++i)
    {
        ids[i] = int(i);
        points.emplace_back(float(corners[i].x), float(corners[i].y), 0.0f);
    }

    const auto meshObject = convertMesh(makeMesh({int(n)}, ids, points).get());

    ASSERT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(vertexTriangles(*meshObject), expected);
    if (!GetParam().simple)
    {
        return;
    }
    // Exact on the grid: every triangle turns with the face or lies flat, and together they cover
    // its area.
    double twiceArea = 0;
    for (size_t i = 0; i < n; ++i)
    {
        twiceArea += corners[i].cross(corners[(i + 1) % n]);
    }
    double covered = 0;
    for (const Corners& t : vertexTriangles(*meshObject))
    {
        const double triangle =
            (corners[t[1]] - corners[t[0]]).cross(corners[t[2]] - corners[t[0]]);
        EXPECT_GE(triangle, 0) << t[0] << " " << t[1] << " " << t[2];
        covered += triangle;
    }
    EXPECT_EQ(covered, twiceArea);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoLargePolygons, testing::ValuesIn(largePolygonCases()),
                         CaseName());
