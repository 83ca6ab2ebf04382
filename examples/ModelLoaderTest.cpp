#include "ModelLoader.h"

#include "Vorn/Exception.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/PrimitiveVariable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using VornScene::PrimitiveVariable;

// The running test's own folder, created on first use and removed by the fixture: named after
// the process and the test, so that tests run in parallel, from any number of build trees sharing
// one temporary folder, never see each other's files. Ends with a slash.
std::string testFolder()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string folder = ::testing::TempDir() + "VornModelLoaderTest-" +
                               std::to_string(::getpid()) + "-" + name + "/";
    std::filesystem::create_directories(folder);
    return folder;
}

// A file under the test's own folder holding `contents`; its path.
std::string writeFile(const std::string& name, const std::string& contents)
{
    const std::string path = testFolder() + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// Two quads side by side, sharing the edge x = 1. Each face has its own texture coordinates at
// the shared edge (a uv seam), and the second face's normals lean, so the file's vertices cannot be
// joined across the edge; the mesh must still be connected there.
const char* const kSeamQuads = R"(v 0 0 0
v 1 0 0
v 2 0 0
v 0 1 0
v 1 1 0
v 2 1 0
vt 0 0
vt 0.5 0
vt 0.5 1
vt 0 1
vt 0.25 0
vt 1 0
vt 1 1
vt 0.25 1
vn 0 0 1
vn 0 0.6 0.8
f 1/1/1 2/2/1 5/3/1 4/4/1
f 2/5/2 3/6/2 6/7/2 5/8/2
)";

class ModelLoaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(testFolder(), ignored);
    }

    static const VornScene::MeshPrimitive& onlyMesh(const ModelLoader::Model& model)
    {
        EXPECT_EQ(model.meshes.size(), 1u);
        EXPECT_EQ(model.skippedMeshes, 0u);
        return *model.meshes.at(0).primitive;
    }
};

TEST_F(ModelLoaderTest, KeepsPolygonsAndWeldsPositionsAcrossSeams)
{
    const ModelLoader::Model model = ModelLoader::load(writeFile("seam.obj", kSeamQuads));
    const VornScene::MeshPrimitive& mesh = onlyMesh(model);

    EXPECT_EQ(mesh.verticesPerFace()->readable(), (std::vector<int>{4, 4}));
    const std::vector<int>& ids = mesh.vertexIds()->readable();
    ASSERT_EQ(ids.size(), 8u);
    // Corners 1 and 4 are the point (1, 0, 0), corners 2 and 7 the point (1, 1, 0).
    EXPECT_EQ(ids[1], ids[4]);
    EXPECT_EQ(ids[2], ids[7]);

    const PrimitiveVariable& p = mesh.variables.at("P");
    EXPECT_EQ(p.interpolation, PrimitiveVariable::Vertex);
    EXPECT_FALSE(p.indices);
    const auto* positions = Vorn::runTimeCast<const Vorn::V3fVectorData>(p.data.get());
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->getInterpretation(), Vorn::GeometricData::Point);
    ASSERT_EQ(positions->readable().size(), 6u);
    const std::vector<Imath::V3f> cornerPositions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                     {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    for (size_t corner = 0; corner < ids.size(); ++corner)
    {
        EXPECT_EQ(positions->readable().at(ids[corner]), cornerPositions[corner])
            << "corner " << corner;
    }
}

TEST_F(ModelLoaderTest, GivesFaceVaryingNormalsAndIndexedUvs)
{
    const ModelLoader::Model model = ModelLoader::load(writeFile("seam.obj", kSeamQuads));
    const VornScene::MeshPrimitive& mesh = onlyMesh(model);

    const PrimitiveVariable& n = mesh.variables.at("N");
    EXPECT_EQ(n.interpolation, PrimitiveVariable::FaceVarying);
    EXPECT_FALSE(n.indices);
    const auto* normals = Vorn::runTimeCast<const Vorn::V3fVectorData>(n.data.get());
    ASSERT_TRUE(normals);
    EXPECT_EQ(normals->getInterpretation(), Vorn::GeometricData::Normal);
    const Imath::V3f up(0, 0, 1);
    const Imath::V3f lean(0, 0.6f, 0.8f);
    EXPECT_EQ(normals->readable(),
              (std::vector<Imath::V3f>{up, up, up, up, lean, lean, lean, lean}));

    const PrimitiveVariable& uv = mesh.variables.at("uv");
    EXPECT_EQ(uv.interpolation, PrimitiveVariable::FaceVarying);
    ASSERT_TRUE(uv.indices);
    ASSERT_EQ(uv.data->typeId(), Vorn::V2fVectorData::staticTypeId());
    const auto* values = Vorn::runTimeCast<const Vorn::V2fVectorData>(uv.data.get());
    EXPECT_EQ(values->getInterpretation(), Vorn::GeometricData::UV);
    EXPECT_EQ(values->readable().size(), 8u);
    const std::vector<Imath::V2f> cornerUvs = {{0, 0},     {0.5f, 0}, {0.5f, 1}, {0, 1},
                                               {0.25f, 0}, {1, 0},    {1, 1},    {0.25f, 1}};
    const std::vector<int>& indices = uv.indices->readable();
    ASSERT_EQ(indices.size(), cornerUvs.size());
    for (size_t corner = 0; corner < indices.size(); ++corner)
    {
        EXPECT_EQ(values->readable().at(indices[corner]), cornerUvs[corner]) << "corner " << corner;
    }
}

TEST_F(ModelLoaderTest, LeavesOutNormalsAndUvsTheFileLacks)
{
    const ModelLoader::Model model =
        ModelLoader::load(writeFile("bare.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    const VornScene::MeshPrimitive& mesh = onlyMesh(model);
    EXPECT_EQ(mesh.variables.count("N"), 0u);
    EXPECT_EQ(mesh.variables.count("uv"), 0u);
    EXPECT_EQ(mesh.numFaces(), 1u);
}

TEST_F(ModelLoaderTest, SkipsPointsAndLines)
{
    const ModelLoader::Model model = ModelLoader::load(
        writeFile("mixed.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nl 1 2\np 3\nf 1 2 3 4\n"));
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.skippedMeshes, 2u);
    EXPECT_EQ(model.meshes[0].primitive->verticesPerFace()->readable(), std::vector<int>{4});
}

// --- Lights ------------------------------------------------------------------------------------

// The installed models' lights, worked out from the files: Collada lights shine along their
// node's -Z; assimp turns a Z-up file's (x, y, z) to (x, z, -y) and scales a file by its unit.
struct FileLight
{
    const char* name;
    ModelLoader::Light::Kind kind;
    Imath::V3f position;
    Imath::V3f direction;
};

struct LightFileCase
{
    const char* name;
    const char* file;
    std::vector<FileLight> lights;
    std::size_t skipped;
};

void PrintTo(const LightFileCase& c, std::ostream* out)
{
    *out << c.name;
}

const LightFileCase kLightFiles[] = {
    // A directional light in centimetres, turned about Z, Y and X by -12.8709, -191.679 and
    // -45.6358 degrees: -Z becomes (-0.297235, -0.665418, 0.684741).
    {"Duck",
     "Collada/duck.dae",
     {{"directionalLight1", ModelLoader::Light::Kind::Directional,
       Imath::V3f(1.48654f, 1.83672f, -2.92179f), Imath::V3f(-0.297235f, -0.665418f, 0.684741f)}},
     0},
    // Blender's lights of every kind in a Z-up file, none turned: all shine down, along -Y. The
    // hemisphere light is ambient.
    {"EveryKind",
     "Collada/lights.dae",
     {{"Lamp", ModelLoader::Light::Kind::Point, Imath::V3f(0, 1, -1), Imath::V3f(0, -1, 0)},
      {"Sun", ModelLoader::Light::Kind::Directional, Imath::V3f(7.076701f, 5.147222f, 5.572294f),
       Imath::V3f(0, -1, 0)},
      {"Spot", ModelLoader::Light::Kind::Spot, Imath::V3f(8.888217f, 5.336025f, 5.016863f),
       Imath::V3f(0, -1, 0)},
      {"Area", ModelLoader::Light::Kind::Point, Imath::V3f(8.063721f, 5.273283f, 4.19857f),
       Imath::V3f(0, -1, 0)}},
     1},
    {"NoLights", "OFF/Cube.off", {}, 0},
};

class ModelLoaderLightsTest : public ::testing::TestWithParam<LightFileCase>
{
};

TEST_P(ModelLoaderLightsTest, PlacesEachLightAtItsNodeShiningAlongMinusZ)
{
    const LightFileCase& c = GetParam();
    const std::string path = std::string(VORN_TEST_MODELS) + "/" + c.file;
    if (!std::filesystem::exists(path))
    {
        GTEST_SKIP() << path << " is not installed";
    }
    const ModelLoader::Lights lights = ModelLoader::loadLights(path);
    EXPECT_EQ(lights.skipped, c.skipped);
    ASSERT_EQ(lights.lights.size(), c.lights.size());
    for (std::size_t i = 0; i < c.lights.size(); ++i)
    {
        const ModelLoader::Light& light = lights.lights[i];
        const FileLight& expected = c.lights[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(light.name, expected.name);
        EXPECT_EQ(light.kind, expected.kind);
        const Imath::M44f& m = light.lightToWorld;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(m[3][axis], expected.position[axis], 1e-5f);
            EXPECT_NEAR(-m[2][axis], expected.direction[axis], 1e-5f);
        }
        // Orthonormal, right-handed axes: nothing but a turn.
        const Imath::V3f x(m[0][0], m[0][1], m[0][2]), y(m[1][0], m[1][1], m[1][2]),
            z(m[2][0], m[2][1], m[2][2]);
        EXPECT_NEAR(x.length(), 1.0f, 1e-6f);
        EXPECT_NEAR(y.length(), 1.0f, 1e-6f);
        EXPECT_NEAR(x.dot(y), 0.0f, 1e-6f);
        EXPECT_NEAR((x.cross(y) - z).length(), 0.0f, 1e-6f);
        EXPECT_EQ(light.colour, Imath::Color3f(1.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(, ModelLoaderLightsTest, ::testing::ValuesIn(kLightFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelLoaderLights, SpotConeAnglesInDegrees)
{
    const std::string path = std::string(VORN_TEST_MODELS) + "/Collada/lights.dae";
    if (!std::filesystem::exists(path))
    {
        GTEST_SKIP() << path << " is not installed";
    }
    // The file's falloff angle is 45 degrees.
    const ModelLoader::Light spot = ModelLoader::loadLights(path).lights.at(2);
    ASSERT_EQ(spot.kind, ModelLoader::Light::Kind::Spot);
    EXPECT_NEAR(spot.innerConeDegrees, 45.0f, 1e-4f);
    EXPECT_GE(spot.outerConeDegrees, spot.innerConeDegrees);
}

TEST(ModelLoaderLights, RefusesAFileItCannotRead)
{
    EXPECT_THROW(ModelLoader::loadLights(testFolder() + "absent.dae"), Vorn::Exception);
}

struct BadFileCase
{
    const char* name;
    // The file to read, made by the case.
    std::string (*makeFile)();
    // The start of the message; assimp's own words follow it.
    std::string (*messageStart)(const std::string& path);
};

void PrintTo(const BadFileCase& badFile, std::ostream* out)
{
    *out << badFile.name;
}

std::string cannotRead(const std::string& path)
{
    return "Cannot read model \"" + path + "\": ";
}

const BadFileCase kBadFiles[] = {
    {"Missing", [] { return testFolder() + "absent.obj"; },
     [](const std::string& path)
     { return cannotRead(path) + "Unable to open file \"" + path + "\"."; }},
    {"Empty", [] { return writeFile("empty.obj", ""); }, cannotRead},
    {"Garbage",
     []
     { return writeFile("garbage.bin", std::string("\x7f\x01\xfe\x00\x9cgarbage\xff\x10", 14)); },
     cannotRead},
    {"Directory", [] { return testFolder(); }, cannotRead},
    // assimp's PLY reader would never return on this one.
    {"PlyHeaderWithoutEnd",
     [] { return writeFile("unended.ply", "ply\nformat ascii 1.0\nelement vertex 3\n"); },
     [](const std::string& path)
     { return cannotRead(path) + "PLY header without \"end_header\"."; }},
    {"PointsOnly", [] { return writeFile("points.obj", "v 0 0 0\nv 1 0 0\np 1 2\n"); },
     [](const std::string& path) { return "Model \"" + path + "\" has no polygon meshes."; }},
};

class ModelLoaderBadFileTest : public ModelLoaderTest,
                               public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(ModelLoaderBadFileTest, ThrowsWithAssimpsMessage)
{
    const std::string path = GetParam().makeFile();
    const std::string start = GetParam().messageStart(path);
    try
    {
        ModelLoader::load(path);
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        const std::string message = e.what();
        EXPECT_THAT(message, ::testing::StartsWith(start));
        // Never a bare prefix: the reason is always given.
        EXPECT_NE(message.back(), ' ') << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(, ModelLoaderBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
