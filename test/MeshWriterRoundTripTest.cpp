// The conversion of real model files (Debian's assimp-testmodels), written by appleseed's mesh
// writer: as OBJ and read back by assimp, a reader that owes nothing to this project, every corner
// of every triangle must come back with the position, normal and texture coordinates that the mesh
// object holds, bit for bit (within assimp's own rounding for the rare values written in
// scientific notation, see readAsWritten); as .binarymesh and read back by a reader written from
// the format's description (BinaryMeshFileReader.h), every value and index bit for bit.

#include "VornAppleseed/ObjectAlgo.h"

#include "BinaryMeshFileReader.h"
#include "MeshTestUtils.h"
#include "ModelLoader.h"

#include "renderer/api/object.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace TestUtils;

namespace
{

using TestUtils::operator<<;

struct RoundTripCase
{
    const char* name;
    const char* file;
    // Converted with a second motion sample, moved along x, of which only the base pose is
    // written.
    bool deforming;
};

class MeshWriterRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// The models of RealModelTest (concave faces among them), then quads and triangles whose
// face-varying normals and uvs are stored per triangle corner, and a deforming mesh.
std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (const MeshTestUtils::ModelFile& model : MeshTestUtils::RealModelFiles)
    {
        cases.push_back({model.name, model.file, false});
    }
    cases.push_back({"DuckFaceVaryingCollada", "Collada/duck.dae", false});
    cases.push_back({"SpiderDeformingObj", "OBJ/spider.obj", true});
    return cases;
}

// A copy of `mesh` with every point moved along x.
VornScene::MeshPrimitivePtr movedCopy(const VornScene::MeshPrimitive& mesh)
{
    VornScene::MeshPrimitivePtr moved = Vorn::runTimeCast<VornScene::MeshPrimitive>(mesh.copy());
    for (Imath::V3f& point : moved->variableData<Vorn::V3fVectorData>("P")->writable())
    {
        point.x += 0.5f;
    }
    return moved;
}

// Single-precision values apart, counted in representable floats (0 for the same bits).
std::int64_t floatsApart(const float a, const float b)
{
    const auto ordered = [](const float f)
    {
        std::int32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits < 0 ? -std::int64_t(bits & 0x7FFFFFFF) : std::int64_t(bits);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// What assimp must read back. The writer uses fixed notation for magnitudes from 1e-7 to below
// 1e19, which assimp reads exactly: the same bits. Outside, in scientific notation, assimp's reader
// multiplies the mantissa by a single-precision power of ten (its fast_atof), which lands up to
// two floats away from the correctly rounded value that the text stands for (the writer's own
// tests read every float back exactly with a correctly rounding reader).
bool readAsWritten(const float expected, const float read)
{
    const float magnitude = std::fabs(expected);
    if (magnitude == 0.0f || (magnitude >= 1e-7f && magnitude < 1e19f))
    {
        return std::memcmp(&expected, &read, sizeof(float)) == 0;
    }
    return floatsApart(expected, read) <= 2;
}

std::string exactly(const float* values, size_t count)
{
    std::ostringstream stream;
    stream << std::setprecision(std::numeric_limits<float>::max_digits10) << "(";
    for (size_t i = 0; i < count; ++i)
    {
        stream << (i ? ", " : "") << values[i];
    }
    return stream.str() + ")";
}

// The corners whose values assimp read otherwise than the mesh object holds them: how many, and
// the first few described.
class Mismatches
{
public:
    void check(const char* what, size_t triangle, size_t corner, const float* expected,
               const float* read, size_t count)
    {
        bool same = true;
        for (size_t i = 0; i < count; ++i)
        {
            same = same && readAsWritten(expected[i], read[i]);
        }
        if (same)
        {
            return;
        }
        if (++m_count <= 5)
        {
            m_text += std::string(what) + " of triangle " + std::to_string(triangle) + ", corner " +
                      std::to_string(corner) + ": " + exactly(expected, count) + " read as " +
                      exactly(read, count) + "\n";
        }
    }

    size_t count() const { return m_count; }
    const std::string& text() const { return m_text; }

private:
    size_t m_count = 0;
    std::string m_text;
};

// Compares assimp's reading of the written file with the mesh object, corner by corner.
void expectSameTriangles(const renderer::MeshObject& mesh, const aiMesh& read)
{
    const size_t triangles = mesh.get_triangle_count();
    ASSERT_EQ(read.mNumFaces, triangles);
    ASSERT_GT(triangles, 0u);
    // The library gives either every triangle normals (or texture coordinates) or none.
    const bool normals = mesh.get_triangle(0).m_n0 != renderer::Triangle::None;
    const bool texCoords = mesh.get_triangle(0).m_a0 != renderer::Triangle::None;
    ASSERT_EQ(read.HasNormals(), normals);
    ASSERT_EQ(read.HasTextureCoords(0), texCoords);

    Mismatches mismatches;
    for (size_t t = 0; t < triangles; ++t)
    {
        const aiFace& face = read.mFaces[t];
        ASSERT_EQ(face.mNumIndices, 3u) << "face " << t;
        const renderer::Triangle& triangle = mesh.get_triangle(t);
        const std::uint32_t vertices[3] = {triangle.m_v0, triangle.m_v1, triangle.m_v2};
        const std::uint32_t vertexNormals[3] = {triangle.m_n0, triangle.m_n1, triangle.m_n2};
        const std::uint32_t uvs[3] = {triangle.m_a0, triangle.m_a1, triangle.m_a2};
        for (size_t k = 0; k < 3; ++k)
        {
            const unsigned index = face.mIndices[k];
            ASSERT_LT(index, read.mNumVertices);
            mismatches.check("position", t, k, &mesh.get_vertex(vertices[k]).x,
                             &read.mVertices[index].x, 3);
            if (normals)
            {
                mismatches.check("normal", t, k, &mesh.get_vertex_normal(vertexNormals[k]).x,
                                 &read.mNormals[index].x, 3);
            }
            if (texCoords)
            {
                const renderer::GVector2 uv = mesh.get_tex_coords(uvs[k]);
                mismatches.check("uv", t, k, &uv.x, &read.mTextureCoords[0][index].x, 2);
            }
        }
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.text();
}

// Converts every mesh of the case's model (alone, or with a copy moved along x as a second motion
// sample, of which only the base pose is written), writes it as "<index><extension>" into a
// folder of the test's own, and hands the mesh object, its name in the model and the file to
// `check`. The conversions and writes warn about nothing. The model file must be installed.
template <typename Check>
void writeEveryMesh(const RoundTripCase& c, const std::string& file, const char* extension,
                    const Check& check)
{
    const ModelLoader::Model model = ModelLoader::load(file);
    const TestFolder folder;
    CapturedMessages messages;
    for (size_t i = 0; i < model.meshes.size(); ++i)
    {
        const ModelLoader::Mesh& mesh = model.meshes[i];
        SCOPED_TRACE(mesh.name);
        const VornScene::MeshPrimitivePtr moved = movedCopy(*mesh.primitive);
        const foundation::auto_release_ptr<renderer::Object> object(
            c.deforming ? VornAppleseed::ObjectAlgo::convert({mesh.primitive.get(), moved.get()},
                                                             {0.0f, 1.0f}, 0.0f, 1.0f)
                        : VornAppleseed::ObjectAlgo::convert(mesh.primitive.get()));
        const auto& meshObject = static_cast<const renderer::MeshObject&>(*object);
        ASSERT_EQ(meshObject.get_motion_segment_count(), c.deforming ? 1u : 0u);

        const std::string written = folder.file(std::to_string(i) + extension);
        ASSERT_TRUE(
            renderer::MeshObjectWriter::write(meshObject, mesh.name.c_str(), written.c_str()));
        check(meshObject, mesh.name, written);
    }
    EXPECT_EQ(messages.lines(), std::vector<std::string>());
}

// The case's model file, or an empty text when it is not installed.
std::string installedModel(const RoundTripCase& c)
{
    const std::string file = std::string(VORN_TEST_MODELS) + "/" + c.file;
    return std::ifstream(file) ? file : std::string();
}

} // namespace

TEST_P(MeshWriterRoundTrip, AssimpReadsBackEveryCorner)
{
    const std::string file = installedModel(GetParam());
    if (file.empty())
    {
        GTEST_SKIP() << GetParam().file << " is not installed (Debian package assimp-testmodels)";
    }
    writeEveryMesh(
        GetParam(), file, ".obj",
        [](const renderer::MeshObject& meshObject, const std::string&, const std::string& written)
        {
            Assimp::Importer importer;
            // No post-processing: corners are neither joined nor given generated
            // normals.
            const aiScene* scene = importer.ReadFile(written, 0);
            ASSERT_NE(scene, nullptr) << importer.GetErrorString();
            ASSERT_EQ(scene->mNumMeshes, 1u);
            expectSameTriangles(meshObject, *scene->mMeshes[0]);
        });
}

// The same meshes through appleseed's own format, read back by the tests' reader of it.
TEST_P(MeshWriterRoundTrip, BinaryMeshHoldsEveryValueBitForBit)
{
    const std::string file = installedModel(GetParam());
    if (file.empty())
    {
        GTEST_SKIP() << GetParam().file << " is not installed (Debian package assimp-testmodels)";
    }
    writeEveryMesh(GetParam(), file, ".binarymesh",
                   [](const renderer::MeshObject& meshObject, const std::string& name,
                      const std::string& written)
                   {
                       const BinaryMeshFileReader reader(written);
                       EXPECT_EQ(reader.version(), 3);
                       const std::vector<BinaryMesh> meshes = reader.read();
                       ASSERT_EQ(meshes.size(), 1u);
                       expectSameMesh(meshObject, name, meshes[0]);
                   });
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshWriterRoundTrip, testing::ValuesIn(roundTripCases()),
                         CaseName());
