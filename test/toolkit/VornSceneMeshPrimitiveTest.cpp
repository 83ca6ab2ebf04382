#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/ObjectInterpolator.h"

#include "CaseName.h"

#include <gtest/gtest.h>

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
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), c.message);
    }
}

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
    const MeshPrimitivePtr mesh = new MeshPrimitive(ints({}), ints({}));
    EXPECT_EQ(mesh->numFaces(), 0u);
    EXPECT_EQ(mesh->minVerticesPerFace(), 0);
    EXPECT_EQ(mesh->maxVerticesPerFace(), 0);
    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Vertex), 0u);
}

TEST(MeshPrimitiveTest, TheLargestIdCountsOneMoreVertex)
{
    const MeshPrimitivePtr mesh = new MeshPrimitive(ints({3}), ints({0, 1, 2147483647}));

    EXPECT_EQ(mesh->variableSize(PrimitiveVariable::Vertex), 2147483648u);
}

TEST(MeshPrimitiveTest, CreatePlane)
{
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
        a->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({2.0f}));
        b->variables["width"] =
            PrimitiveVariable(PrimitiveVariable::Vertex, new Vorn::FloatVectorData({6.0f}));
        a->variables["s"] =
            PrimitiveVariable(PrimitiveVariable::FaceVarying,
                              new Vorn::FloatVectorData({0.0f, 1.0f}), ints({0, 1, 1, 0}));
        b->variables["s"] =
            PrimitiveVariable(PrimitiveVariable::FaceVarying,
                              new Vorn::FloatVectorData({4.0f, 5.0f}), ints({0, 0, 1, 1}));
    }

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
        EXPECT_EQ(point.z, 1.0f);
    }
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
    b->variables["s"].data = new Vorn::FloatVectorData({4.0f});
    EXPECT_EQ(blend(0.5), nullptr);

    b = MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)),
                                   Imath::V2i(2, 1));
    EXPECT_EQ(blend(0.5), nullptr);
}

} // namespace
