/*
 * Checks how a mesh is split into triangles and what happens to its variables on the way. The
 * fixture's quad and pentagon differ in size, so mistakes in per-face offsets show up in the
 * expected lists. Each interpolation follows its own rule: uniform values are repeated per
 * triangle, face-varying values follow the corners, and vertex, varying and constant data keep
 * their storage. The remaining tests cover refused variables, cancellation, a mesh that already
 * has only triangles, and null.
 */
#include "VornScene/MeshAlgo.h"

#include "Vorn/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

template <typename T>
const std::vector<T>& values(const MeshPrimitive* mesh, const char* name)
{
    // The variable must exist and hold a vector of exactly T, because the cast result is used at
    // once. The reference points into the mesh's data, so the mesh has to outlive it; several
    // tests compare addresses obtained this way to detect shared storage.
    return Vorn::runTimeCast<Vorn::TypedData<std::vector<T>>>(mesh->variables.at(name).data.get())
        ->readable();
}

// A quad (0 1 2 3) and a pentagon (1 4 5 6 2), with a variable of every interpolation. Face-varying
// values are 10 times their corner's position in the vertex-id list.
class TriangulateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<Imath::V3f> points(7);
        for (size_t i = 0; i < points.size(); ++i)
        {
            points[i] = Imath::V3f(float(i), 0.0f, 0.0f);
        }
        mesh = new MeshPrimitive(new Vorn::IntVectorData({4, 5}),
                                 new Vorn::IntVectorData({0, 1, 2, 3, 1, 4, 5, 6, 2}), "linear",
                                 new Vorn::V3fVectorData(points, Vorn::GeometricData::Point));
        mesh->variables["constant"] =
            PrimitiveVariable(PrimitiveVariable::Constant, new Vorn::StringVectorData({"c"}));
        mesh->variables["varying"] = PrimitiveVariable(
            PrimitiveVariable::Varying, new Vorn::FloatVectorData(std::vector<float>(7, 1.0f)));
        mesh->variables["uniform"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::IntVectorData({10, 20}));
        // Index 7 lies beyond the single value on purpose of the expected result: it must come out
        // repeated as it is, which shows that indices are moved without being looked up.
        mesh->variables["uniformIndexed"] =
            PrimitiveVariable(PrimitiveVariable::Uniform, new Vorn::FloatVectorData({0.5f}),
                              new Vorn::IntVectorData({0, 7}));
        mesh->variables["uv"] = PrimitiveVariable(
            PrimitiveVariable::FaceVarying,
            new Vorn::V2fVectorData(
                {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}},
                Vorn::GeometricData::UV));
        // These indices start at 100 so that they cannot be confused with corner positions 0 to 8
        // in the expected result.
        mesh->variables["st"] = PrimitiveVariable(
            PrimitiveVariable::FaceVarying, new Vorn::FloatVectorData({1.0f, 2.0f}),
            new Vorn::IntVectorData({100, 101, 102, 103, 104, 105, 106, 107, 108}));
    }

    MeshPrimitivePtr mesh;
};

TEST_F(TriangulateTest, FansEachFaceInOrder)
{
    const MeshPrimitivePtr result = VornScene::MeshAlgo::triangulate(mesh.get());
    EXPECT_EQ(result->verticesPerFace()->readable(), std::vector<int>(5, 3));
    // A face of n corners gives n - 2 triangles, all starting at its first corner. The quad gives
    // (0 1 2) and (0 2 3), and the pentagon (1 4 5), (1 5 6) and (1 6 2), so 2 + 3 = 5 triangles
    // in the order of the faces.
    EXPECT_EQ(result->vertexIds()->readable(),
              (std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 6, 1, 6, 2}));
    EXPECT_EQ(result->interpolation(), "linear");
    EXPECT_EQ(result->numFaces(), 5u);
    EXPECT_EQ(result->variables.size(), mesh->variables.size());
}

TEST_F(TriangulateTest, UniformDataOneValuePerTriangle)
{
    const MeshPrimitivePtr result = VornScene::MeshAlgo::triangulate(mesh.get());
    EXPECT_EQ(values<int>(result.get(), "uniform"), (std::vector<int>{10, 10, 20, 20, 20}));
    const PrimitiveVariable& indexed = result->variables.at("uniformIndexed");
    // With indices, only the index list grows, from one entry per face to one per triangle. The
    // equal addresses show that the values themselves are not duplicated.
    EXPECT_EQ(indexed.indices->readable(), (std::vector<int>{0, 0, 7, 7, 7}));
    EXPECT_EQ(values<float>(result.get(), "uniformIndexed").data(),
              values<float>(mesh.get(), "uniformIndexed").data());
}

TEST_F(TriangulateTest, FaceVaryingCornerKOfTriangleTAt3TPlusK)
{
    const MeshPrimitivePtr result = VornScene::MeshAlgo::triangulate(mesh.get());
    const PrimitiveVariable& uv = result->variables.at("uv");
    EXPECT_EQ(uv.interpolation, PrimitiveVariable::FaceVarying);
    EXPECT_EQ(Vorn::runTimeCast<Vorn::V2fVectorData>(uv.data)->getInterpretation(),
              Vorn::GeometricData::UV);
    std::vector<float> u;
    for (const Imath::V2f& value : values<Imath::V2f>(result.get(), "uv"))
    {
        u.push_back(value.x);
    }
    // The pentagon's corners sit at positions 4 to 8 of the id list, so its fan picks 40 50 60,
    // then 40 60 70, then 40 70 80. Without indices the values themselves are rearranged, and
    // their UV interpretation has to survive that.
    EXPECT_EQ(u, (std::vector<float>{0, 10, 20, 0, 20, 30, 40, 50, 60, 40, 60, 70, 40, 70, 80}));

    const PrimitiveVariable& st = result->variables.at("st");
    EXPECT_EQ(st.indices->readable(), (std::vector<int>{100, 101, 102, 100, 102, 103, 104, 105, 106,
                                                        104, 106, 107, 104, 107, 108}));
    EXPECT_EQ(values<float>(result.get(), "st").data(), values<float>(mesh.get(), "st").data());
}

TEST_F(TriangulateTest, VertexLikeAndConstantDataShareStorage)
{
    const MeshPrimitivePtr result = VornScene::MeshAlgo::triangulate(mesh.get());
    for (const char* name : {"P", "varying"})
    {
        // The result has its own data object, yet the element addresses compared below are the
        // same. Vertex ids keep their meaning after the split, so these values need no
        // rearranging.
        EXPECT_NE(result->variables.at(name).data, mesh->variables.at(name).data) << name;
        EXPECT_TRUE(result->variables.at(name) == mesh->variables.at(name)) << name;
    }
    EXPECT_EQ(values<Imath::V3f>(result.get(), "P").data(),
              values<Imath::V3f>(mesh.get(), "P").data());
    EXPECT_EQ(&values<std::string>(result.get(), "constant"),
              &values<std::string>(mesh.get(), "constant"));
}

TEST_F(TriangulateTest, RefusesVariablesItCannotRearrange)
{
    // There are two faces, so uniform data needs two values. The size has to be checked before
    // values are repeated, or the second face would read past the end.
    mesh->variables["uniform"].data = new Vorn::IntVectorData({10});
    try
    {
        VornScene::MeshAlgo::triangulate(mesh.get());
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), "MeshAlgo::triangulate: primitive variable \"uniform\" has 1 "
                               "values where 2 are needed");
    }

    // A single integer is not a vector and has no elements to repeat per triangle, so the message
    // names its type instead of a count.
    mesh->variables["uniform"].data = new Vorn::IntData(10);
    try
    {
        VornScene::MeshAlgo::triangulate(mesh.get());
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), "MeshAlgo::triangulate: primitive variable \"uniform\" has "
                               "unsupported type \"IntData\"");
    }
}

TEST_F(TriangulateTest, StopsWhenCancelled)
{
    Vorn::Canceller canceller;
    // Cancelled before the call, so even this small mesh must look at the canceller at least once.
    canceller.cancel();
    EXPECT_THROW(VornScene::MeshAlgo::triangulate(mesh.get(), &canceller), Vorn::Cancelled);
}

TEST(TriangulateTrianglesTest, AllTriangleMeshIsACheapCopy)
{
    const MeshPrimitivePtr mesh = new MeshPrimitive(
        new Vorn::IntVectorData({3, 3}), new Vorn::IntVectorData({0, 1, 2, 0, 2, 3}), "linear",
        new Vorn::V3fVectorData(std::vector<Imath::V3f>(4)));
    mesh->variables["uv"] = PrimitiveVariable(PrimitiveVariable::FaceVarying,
                                              new Vorn::V2fVectorData(std::vector<Imath::V2f>(6)));
    const MeshPrimitivePtr result = VornScene::MeshAlgo::triangulate(mesh.get());
    // Nothing has to be rearranged, so the result is a separate mesh that shares its arrays with
    // the input. Even face-varying data, which is otherwise rebuilt, keeps its address here.
    EXPECT_NE(result, mesh);
    EXPECT_TRUE(result->isEqualTo(mesh.get()));
    EXPECT_EQ(values<Imath::V2f>(result.get(), "uv").data(),
              values<Imath::V2f>(mesh.get(), "uv").data());
    EXPECT_EQ(&result->vertexIds()->readable(), &mesh->vertexIds()->readable());
}

TEST(TriangulateNullTest, Throws)
{
    EXPECT_THROW(VornScene::MeshAlgo::triangulate(nullptr), Vorn::Exception);
}

} // namespace
