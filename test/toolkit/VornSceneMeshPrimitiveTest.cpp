/*
 * Checks a mesh's topology rules, the variable sizes derived from it, plane creation, blending,
 * and creases and corners. Invalid input is listed in tables of rows with their exact messages,
 * once for the constructor and once for the crease and corner setters. The setters must also leave
 * the mesh as it was when they refuse. Blending separates variables that cannot be blended, which
 * are copied from the first mesh, from mismatches that make the whole blend null.
 */
#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/ObjectInterpolator.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

Vorn::IntVectorDataPtr ints(const std::vector<int>& values)
{
    return new Vorn::IntVectorData(values);
}

struct TopologyCase
{
    const char* name;
    std::vector<int> verticesPerFace;
    std::vector<int> vertexIds;
    const char* message;
};

using TestUtils::operator<<;

class MeshTopologyTest : public testing::TestWithParam<TopologyCase>
{
};

TEST_P(MeshTopologyTest, RefusesInconsistentTopology)
{
    const TopologyCase& c = GetParam();
    try
    {
        MeshPrimitivePtr mesh = new MeshPrimitive(ints(c.verticesPerFace), ints(c.vertexIds));
        // Ends the test as failed if the constructor accepts the arrays; otherwise a row that no
        // longer throws would go unnoticed.
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// The degenerate row has 3 + 2 = 5 ids, so its counts agree and only the face size can be at
// fault. The negative size would also fail the sum, -3 against 0 ids, but the message expected is
// the one about the face, so sizes are judged before they are added up. Ids have no upper limit
// here, since the mesh takes its vertex count from them.
const TopologyCase kTopologyCases[] = {
    {"TooFewIds",
     {3, 3},
     {0, 1, 2, 0, 2},
     "MeshPrimitive: the face sizes add up to 6 vertex ids but 5 are given"},
    {"TooManyIds",
     {3},
     {0, 1, 2, 3},
     "MeshPrimitive: the face sizes add up to 3 vertex ids but 4 are given"},
    {"DegenerateFace",
     {3, 2},
     {0, 1, 2, 0, 1},
     "MeshPrimitive: face 1 has 2 vertices; faces need at least 3"},
    {"NegativeFaceSize", {-3}, {}, "MeshPrimitive: face 0 has -3 vertices; faces need at least 3"},
    {"NegativeId", {3}, {0, -1, 2}, "MeshPrimitive: vertex id -1 at position 1 is negative"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeshTopologyTest, testing::ValuesIn(kTopologyCases),
                         TestUtils::CaseName());

TEST(MeshPrimitiveTest, RefusesNullArrays)
{
    // The other array is empty, which is valid for a mesh without faces, so null is the only
    // reason to throw.
    EXPECT_THROW(MeshPrimitivePtr(new MeshPrimitive(nullptr, ints({}))), Vorn::Exception);
    EXPECT_THROW(MeshPrimitivePtr(new MeshPrimitive(ints({}), nullptr)), Vorn::Exception);
}

TEST(MeshPrimitiveTest, TopologyAndVariableSizes)
{
    // A quad and a pentagon sharing an edge; vertex 7 is the largest id.
    const Vorn::IntVectorDataPtr vertexIds = ints({0, 1, 2, 3, 1, 7, 5, 6, 2});
    const MeshPrimitivePtr mesh = new MeshPrimitive(ints({4, 5}), vertexIds, "catmullClark");
    EXPECT_EQ(mesh->typeId(), Vorn::MeshPrimitiveTypeId);
    EXPECT_TRUE(mesh->isInstanceOf(Vorn::PrimitiveTypeId));
    EXPECT_EQ(mesh->numFaces(), 2u);
    EXPECT_EQ(mesh->minVerticesPerFace(), 4);
    EXPECT_EQ(mesh->maxVerticesPerFace(), 5);
    EXPECT_EQ(mesh->interpolation(), "catmullClark");
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Constant), 1u);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Uniform), 2u);
    // The vertex count is the largest id plus one, 7 + 1 = 8, and not the number of distinct ids:
    // id 4 is used by no face but still counts. Face-varying data has one value per corner, 4 + 5
    // = 9.
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Vertex), 8u);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Varying), 8u);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::FaceVarying), 9u);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Invalid), 0u);

    // The mesh keeps its own arrays: the caller's later writes do not reach it.
    vertexIds->writable()[0] = 4;
    EXPECT_EQ(mesh->vertexIds()->readable()[0], 0);
}

TEST(MeshPrimitiveTest, EmptyMesh)
{
    // Without faces there is no smallest or largest face size and no largest id, so all of them
    // have to come out as 0.
    const MeshPrimitivePtr mesh = new MeshPrimitive(ints({}), ints({}));
    EXPECT_EQ(mesh->numFaces(), 0u);
    EXPECT_EQ(mesh->minVerticesPerFace(), 0);
    EXPECT_EQ(mesh->maxVerticesPerFace(), 0);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Vertex), 0u);
}

TEST(MeshPrimitiveTest, TheLargestIdCountsOneMoreVertex)
{
    // The id is the largest 32-bit int. Adding one has to happen in a wider type, because in int
    // it would overflow.
    const MeshPrimitivePtr mesh = new MeshPrimitive(ints({3}), ints({0, 1, 2147483647}));

    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Vertex), 2147483648u);
}

TEST(MeshPrimitiveTest, CreatePlane)
{
    // Two divisions by one give 3 x 2 points, numbered along x first and then along y. Each face
    // runs around its quad from the lower left corner, so the first is 0 1 4 3 and the second
    // starts one point further, 1 2 5 4.
    const MeshPrimitivePtr plane = MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(-1.0f), Imath::V2f(1.0f)), Imath::V2i(2, 1));
    EXPECT_EQ(plane->verticesPerFace()->readable(), (std::vector<int>{4, 4}));
    EXPECT_EQ(plane->vertexIds()->readable(), (std::vector<int>{0, 1, 4, 3, 1, 2, 5, 4}));
    const Vorn::V3fVectorData* p =
        plane->variableData<Vorn::V3fVectorData>("P", PrimitiveVariable::Vertex);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getInterpretation(), Vorn::GeometricData::Point);
    EXPECT_EQ(p->readable(),
              (std::vector<Imath::V3f>{
                  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_THROW(MeshPrimitive::createPlane(Imath::Box2f(), Imath::V2i(0, 1)), Vorn::Exception);
}

// Two unit-square planes, b moved up by 4, with variables that can and cannot be blended.
class MeshInterpolationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const Imath::Box2f bound(Imath::V2f(0.0f), Imath::V2f(1.0f));
        a = MeshPrimitive::createPlane(bound);
        b = MeshPrimitive::createPlane(bound);
        // Only b's points are edited; a was built by its own call and stays at z = 0.
        for (Imath::V3f& point : b->variableData<Vorn::V3fVectorData>("P")->writable())
        {
            point.z = 4.0f;
        }
        a->variables["name"] =
            PrimitiveVariable(PrimitiveVariable::Constant, new Vorn::StringVectorData({"a"}));
        b->variables["name"] =
            PrimitiveVariable(PrimitiveVariable::Constant, new Vorn::StringVectorData({"b"}));
        a->variables["onlyA"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({1.0f}));
        b->variables["onlyB"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({1.0f}));
        // The same name with different interpolations: one value per face against one per vertex
        // cannot be paired, so a's width is expected to be kept.
        a->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({2.0f}));
        b->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Vertex, new Vorn::FloatVectorData({6.0f}));
        // Both have two values but different index lists, so value k does not belong to the same
        // corners in a and b.
        a->variables["s"] =
            PrimitiveVariable(PrimitiveVariable::FaceVarying,
                              new Vorn::FloatVectorData({0.0f, 1.0f}), ints({0, 1, 1, 0}));
        b->variables["s"] =
            PrimitiveVariable(PrimitiveVariable::FaceVarying,
                              new Vorn::FloatVectorData({4.0f, 5.0f}), ints({0, 0, 1, 1}));
    }

    // Uses the general object interpolator, so the result has to be cast back to a mesh, and a
    // refused blend has to arrive as null.
    MeshPrimitivePtr blend(double x) const
    {
        return Vorn::runTimeCast<MeshPrimitive>(
            Vorn::linearObjectInterpolation(a.get(), b.get(), x));
    }

    MeshPrimitivePtr a;
    MeshPrimitivePtr b;
};

TEST_F(MeshInterpolationTest, BlendsWhatItCanAndCopiesTheRestFromA)
{
    const MeshPrimitivePtr result = blend(0.25);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->vertexIds()->readable(), a->vertexIds()->readable());
    for (const Imath::V3f& point : result->variableData<Vorn::V3fVectorData>("P")->readable())
    {
        // A quarter of the way from 0 to 4.
        EXPECT_EQ(point.z, 1.0f);
    }
    // The result has exactly the variables of a: what exists only in a is kept, and what exists
    // only in b is dropped.
    EXPECT_EQ(result->variables.size(), a->variables.size());
    for (const char* copiedFromA : {"name", "onlyA", "width", "s"})
    {
        EXPECT_TRUE(result->variables.at(copiedFromA) == a->variables.at(copiedFromA))
            << copiedFromA;
    }
    EXPECT_EQ(result->variables.count("onlyB"), 0u);
}

TEST_F(MeshInterpolationTest, BlendsIndexedDataWithEqualIndices)
{
    // With the index lists made equal, the values can be blended in place: halfway between {0, 1}
    // and {4, 5} is {2, 3}, and the indices are carried over.
    b->variables["s"].indices = ints({0, 1, 1, 0});
    const MeshPrimitivePtr result = blend(0.5);
    ASSERT_NE(result, nullptr);
    const PrimitiveVariable& s = result->variables.at("s");
    EXPECT_EQ(s.indices->readable(), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(Vorn::runTimeCast<Vorn::FloatVectorData>(s.data)->readable(),
              (std::vector<float>{2.0f, 3.0f}));
}

TEST_F(MeshInterpolationTest, NullWhenMeshesCannotBeBlended)
{
    // The index lists still differ, which alone only makes s a copy of a's. Two values against one
    // is a harder mismatch, and the whole blend becomes null.
    b->variables["s"].data = new Vorn::FloatVectorData({4.0f});
    EXPECT_EQ(blend(0.5), nullptr);

    // A new b with two faces against a's one, and without the edited s, so here the topology is
    // the reason for the refusal.
    b = MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)),
                                   Imath::V2i(2, 1));
    EXPECT_EQ(blend(0.5), nullptr);
}

// --- Creases and corners ---------------------------------------------------------------------

Vorn::FloatVectorDataPtr floats(const std::vector<float>& values)
{
    return new Vorn::FloatVectorData(values);
}

// A 2 x 1 plane: vertices 0 to 5, edges along its middle from 1 to 4.
MeshPrimitivePtr twoQuads()
{
    // The lower row is 0 1 2 and the upper row 3 4 5. The edge from 1 to 4 is shared by both
    // quads, and the edge from 0 to 3 is the left border.
    return MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)),
                                      Imath::V2i(2, 1));
}

TEST(MeshCreasesTest, KeepsCreasesWithOneSharpnessPerCreaseOrPerEdge)
{
    const MeshPrimitivePtr mesh = twoQuads();
    EXPECT_TRUE(mesh->creaseLengths()->readable().empty());
    EXPECT_TRUE(mesh->cornerIds()->readable().empty());
    EXPECT_EQ(mesh->numCreaseEdges(), 0u);

    // A chain of three vertices (two edges) and a single edge.
    const Vorn::IntVectorDataPtr ids = ints({0, 1, 2, 1, 4});
    // A crease of n vertices has n - 1 edges, so lengths 3 and 2 use five ids and give 2 + 1 = 3
    // edges. Two sharpnesses for two creases means one per crease.
    mesh->setCreases(ints({3, 2}), ids, floats({2.0f, 0.5f}));
    ids->writable()[0] = 5;
    EXPECT_EQ(mesh->creaseIds()->readable(), (std::vector<int>{0, 1, 2, 1, 4}))
        << "the mesh keeps its own arrays";
    EXPECT_EQ(mesh->creaseLengths()->readable(), (std::vector<int>{3, 2}));
    EXPECT_EQ(mesh->numCreaseEdges(), 3u);
    EXPECT_EQ(mesh->creaseEdgeSharpness(0, 0), 2.0f);
    EXPECT_EQ(mesh->creaseEdgeSharpness(0, 1), 2.0f);
    // The second argument counts edges across all creases, not within one. Crease 0 owns edges 0
    // and 1, so the only edge of crease 1 is number 2.
    EXPECT_EQ(mesh->creaseEdgeSharpness(1, 2), 0.5f);

    // Three sharpnesses match the number of edges, so each edge now has its own, and the edge
    // number picks it. The call replaces the earlier creases instead of adding to them.
    mesh->setCreases(ints({3, 2}), ints({0, 1, 2, 1, 4}), floats({1.0f, 3.0f, 0.0f}));
    EXPECT_EQ(mesh->creaseEdgeSharpness(0, 0), 1.0f);
    EXPECT_EQ(mesh->creaseEdgeSharpness(0, 1), 3.0f);
    EXPECT_EQ(mesh->creaseEdgeSharpness(1, 2), 0.0f);

    // Infinity is accepted as a sharpness, and so is the 0 used above; the rule is only that a
    // value is 0 or more.
    mesh->setCorners(ints({0, 5}), floats({10.0f, std::numeric_limits<float>::infinity()}));
    EXPECT_EQ(mesh->cornerIds()->readable(), (std::vector<int>{0, 5}));
    EXPECT_EQ(mesh->cornerSharpnesses()->readable()[0], 10.0f);

    // Removing empties the ids and the sharpnesses together, so no sharpness is left without the
    // vertices it belongs to.
    mesh->removeCreases();
    mesh->removeCorners();
    EXPECT_TRUE(mesh->creaseIds()->readable().empty());
    EXPECT_TRUE(mesh->creaseSharpnesses()->readable().empty());
    EXPECT_TRUE(mesh->cornerSharpnesses()->readable().empty());
}

struct SharpnessCase
{
    const char* name;
    // Creases when `creases`, corners otherwise; null arrays where the vectors are empty and
    // `nulls` is set.
    bool creases;
    // Used by crease rows only; corner rows leave it empty.
    std::vector<int> lengths;
    std::vector<int> ids;
    std::vector<float> sharpnesses;
    const char* message;
    bool nulls = false;
};

class MeshSharpnessTest : public testing::TestWithParam<SharpnessCase>
{
};

TEST_P(MeshSharpnessTest, RefusesBadValuesAndKeepsWhatItHad)
{
    const SharpnessCase& c = GetParam();
    const MeshPrimitivePtr mesh = twoQuads();
    // The mesh starts with valid creases and corners, so a setter that cleared or replaced
    // anything before it finished checking would be caught by the comparison at the end.
    mesh->setCreases(ints({2}), ints({1, 4}), floats({1.0f}));
    mesh->setCorners(ints({0}), floats({2.0f}));
    const MeshPrimitivePtr before = mesh->copy();
    // An empty vector normally becomes an empty array and turns into null only when the row asks
    // for it. A row can therefore make a single argument null: the crease row does so for its ids,
    // while its lengths and sharpnesses stay real arrays.
    const auto intsOrNull = [&c](const std::vector<int>& values)
    { return c.nulls && values.empty() ? nullptr : ints(values); };
    const Vorn::FloatVectorDataPtr sharpnesses =
        c.nulls && c.sharpnesses.empty() ? nullptr : floats(c.sharpnesses);
    try
    {
        if (c.creases)
        {
            mesh->setCreases(intsOrNull(c.lengths), intsOrNull(c.ids), sharpnesses);
        }
        else
        {
            mesh->setCorners(intsOrNull(c.ids), sharpnesses);
        }
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), c.message);
    }
    // Compared after every refusal, whichever check raised it: both setters have to validate
    // everything before they store anything.
    EXPECT_TRUE(mesh->isEqualTo(before.get()));
}

// Every comparison with this value is false, so a check written as "less than 0" would let it
// through. Its row makes sure that the setter refuses it as well.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Each row breaks one rule and keeps the others, so the message shows which check fired. In the
// row with ids {5, 6}, 5 is the last valid vertex and the message points at position 1. Two
// creases of three vertices have 2 + 2 = 4 edges, so 3 sharpnesses fit neither the 2 creases nor
// the 4 edges.
const SharpnessCase SharpnessCases[] = {
    {"CreaseOfOneVertex",
     true,
     {2, 1},
     {0, 1, 2},
     {1.0f, 1.0f},
     "MeshPrimitive::setCreases: crease 1 has 1 vertices; creases need at least 2"},
    {"CreaseLengthsShort",
     true,
     {2},
     {0, 1, 2},
     {1.0f},
     "MeshPrimitive::setCreases: the crease lengths add up to 2 vertex ids but 3 are given"},
    {"CreaseIdBeyondTheMesh",
     true,
     {2},
     {5, 6},
     {1.0f},
     "MeshPrimitive::setCreases: vertex id 6 at position 1 is outside the mesh's 6 vertices"},
    {"CreaseIdNegative",
     true,
     {2},
     {-1, 0},
     {1.0f},
     "MeshPrimitive::setCreases: vertex id -1 at position 0 is outside the mesh's 6 vertices"},
    {"CreaseSharpnessesNeitherPerCreaseNorPerEdge",
     true,
     {3, 3},
     {0, 1, 2, 3, 4, 5},
     {1.0f, 1.0f, 1.0f},
     "MeshPrimitive::setCreases: 3 sharpnesses for 2 creases of 4 edges; give one per crease or "
     "one per edge"},
    {"CreaseSharpnessNegative",
     true,
     {2},
     {0, 1},
     {-0.5f},
     "MeshPrimitive::setCreases: sharpness -0.5 at position 0 must be 0 or more"},
    {"CreaseSharpnessNotANumber",
     true,
     {2},
     {0, 1},
     {NaN},
     "MeshPrimitive::setCreases: sharpness nan at position 0 must be 0 or more"},
    {"CreaseArraysNull",
     true,
     {2},
     {},
     {1.0f},
     "MeshPrimitive::setCreases: lengths, ids and sharpnesses must not be null",
     true},
    {"CornerCountsDiffer",
     false,
     {},
     {0, 1},
     {1.0f},
     "MeshPrimitive::setCorners: 2 ids but 1 sharpnesses are given"},
    {"CornerIdBeyondTheMesh",
     false,
     {},
     {6},
     {1.0f},
     "MeshPrimitive::setCorners: vertex id 6 at position 0 is outside the mesh's 6 vertices"},
    {"CornerSharpnessNegative",
     false,
     {},
     {0, 1},
     {1.0f, -1.0f},
     "MeshPrimitive::setCorners: sharpness -1 at position 1 must be 0 or more"},
    {"CornerArraysNull",
     false,
     {},
     {},
     {},
     "MeshPrimitive::setCorners: ids and sharpnesses must not be null",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeshSharpnessTest, testing::ValuesIn(SharpnessCases),
                         TestUtils::CaseName());

TEST(MeshCreasesTest, EqualityCopiesAndBlendsKeepThem)
{
    const MeshPrimitivePtr a = twoQuads();
    const MeshPrimitivePtr b = twoQuads();
    EXPECT_TRUE(a->isEqualTo(b.get()));
    // Each step changes one mesh and then brings the other level again, so every inequality has a
    // single cause: creases on one side only, then a different sharpness, then corners on one side
    // only.
    a->setCreases(ints({2}), ints({1, 4}), floats({1.0f}));
    EXPECT_FALSE(a->isEqualTo(b.get()));
    b->setCreases(ints({2}), ints({1, 4}), floats({2.0f}));
    EXPECT_FALSE(a->isEqualTo(b.get())) << "sharpnesses differ";
    b->setCreases(ints({2}), ints({1, 4}), floats({1.0f}));
    EXPECT_TRUE(a->isEqualTo(b.get()));
    a->setCorners(ints({0}), floats({1.0f}));
    EXPECT_FALSE(a->isEqualTo(b.get()));
    b->setCorners(ints({0}), floats({1.0f}));
    EXPECT_TRUE(a->isEqualTo(b.get()));

    const MeshPrimitivePtr copy = a->copy();
    EXPECT_TRUE(copy->isEqualTo(a.get()));
    EXPECT_EQ(copy->creaseIds()->readable(), (std::vector<int>{1, 4}));
    EXPECT_EQ(copy->cornerIds()->readable(), (std::vector<int>{0}));

    // The blend keeps the creases and corners of its first mesh.
    b->removeCorners();
    // The creases now differ in both ids and sharpness, and b has no corners, yet the blend is not
    // refused. The sharpness stays at a's 1 and does not become the midpoint 3 of 1 and 5.
    b->setCreases(ints({2}), ints({0, 3}), floats({5.0f}));
    const MeshPrimitivePtr blend =
        Vorn::runTimeCast<MeshPrimitive>(Vorn::linearObjectInterpolation(a.get(), b.get(), 0.5));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->creaseIds()->readable(), (std::vector<int>{1, 4}));
    EXPECT_EQ(blend->creaseSharpnesses()->readable(), (std::vector<float>{1.0f}));
    EXPECT_EQ(blend->cornerIds()->readable(), (std::vector<int>{0}));
}

} // namespace
