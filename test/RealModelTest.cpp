// The mesh conversion over real model files (Debian's assimp-testmodels), polygons kept as the
// files give them: every mesh must come out as appleseed relies on it, with each face's triangles
// covering exactly the face. And the files' lights, placed as the files place them.

#include "VornAppleseed/LightAlgo.h"
#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "MeshTestUtils.h"
#include "ModelLoader.h"

#include "VornScene/Shader.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/light.h"
#include "renderer/api/object.h"
#include "renderer/api/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

using namespace MeshTestUtils;
using namespace TestUtils;

namespace
{

using TestUtils::operator<<;

Imath::V3d at(const renderer::MeshObject& mesh, std::uint32_t vertex)
{
    const renderer::GVector3& p = mesh.get_vertex(vertex);
    return Imath::V3d(p.x, p.y, p.z);
}

// The faces whose triangles do not cover the face once: the areas of its triangles, projected on
// the face's plane, must add up to the face's area, which only holds when no triangle leaves the
// face (any triangulation's signed areas add up to the face's).
size_t facesNotCovered(const VornScene::MeshPrimitive& primitive, const renderer::MeshObject& mesh)
{
    const std::vector<int>& sizes = primitive.verticesPerFace()->readable();
    const std::vector<int>& ids = primitive.vertexIds()->readable();
    size_t offset = 0;
    size_t triangle = 0;
    size_t bad = 0;
    for (const int size : sizes)
    {
        Imath::V3d normal(0.0);
        for (int i = 0; i < size; ++i)
        {
            normal += at(mesh, std::uint32_t(ids[offset + size_t(i)]))
                          .cross(at(mesh, std::uint32_t(ids[offset + size_t((i + 1) % size)])));
        }
        const double area = normal.length();
        double covered = 0.0;
        for (int t = 0; t < size - 2; ++t, ++triangle)
        {
            const renderer::Triangle& r = mesh.get_triangle(triangle);
            const Imath::V3d a = at(mesh, r.m_v0);
            covered += std::fabs((at(mesh, r.m_v1) - a).cross(at(mesh, r.m_v2) - a).dot(normal));
        }
        // covered is measured along the unnormalised normal: area squared for a clean split.
        if (area > 0.0 && std::fabs(covered - area * area) > 1e-6 * area * area)
        {
            ++bad;
        }
        offset += size_t(size);
    }
    return bad;
}

class RealModels : public testing::TestWithParam<ModelFile>
{
};

} // namespace

TEST_P(RealModels, ConvertToMeshesAppleseedCanUse)
{
    const std::string file = std::string(VORN_TEST_MODELS) + "/" + GetParam().file;
    if (!std::ifstream(file))
    {
        GTEST_SKIP() << file << " is not installed (Debian package assimp-testmodels)";
    }
    const ModelLoader::Model model = ModelLoader::load(file);
    CapturedMessages messages;
    for (const ModelLoader::Mesh& mesh : model.meshes)
    {
        SCOPED_TRACE(mesh.name);
        const foundation::auto_release_ptr<renderer::MeshObject> meshObject(
            VornAppleseed::MeshAlgo::convert(mesh.primitive.get()));
        const VornScene::MeshPrimitive& primitive = *mesh.primitive;
        EXPECT_EQ(meshObject->get_triangle_count(),
                  primitive.vertexIds()->readable().size() - 2 * primitive.numFaces());
        EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
        EXPECT_EQ(facesNotCovered(primitive, *meshObject), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RealModels, testing::ValuesIn(RealModelFiles), CaseName());

#if VORNAPPLESEED_TEST_OPENSUBDIV

namespace
{

struct CageCase
{
    const char* name;
    const char* file;
    // Whether the file's quads close up (each edge shared by two faces), so the refined mesh must.
    bool closed;
};

// Models whose meshes are all quads, read as subdivision cages: with their normals and uvs, as the
// files give them.
const CageCase CageCases[] = {
    {"SphereCollada", "Collada/sphere.dae", false},
    {"TorusBlend", "BLEND/TorusLightsCams_250_compressed.blend", true},
    {"SuzanneBlend", "BLEND/Suzanne_248.blend", false},
    {"EarthLwo", "LWO/LWO2/MappingModes/earth_uv_cylindrical_y.lwo", false},
    {"CubeFbx", "FBX/animation_with_skeleton.fbx", true},
    {"HumanBlend", "BLEND/HUMAN.blend", true},
};

class RealCages : public testing::TestWithParam<CageCase>
{
};

// The number of triangles on each undirected edge; two everywhere on a closed mesh.
std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeUses(const renderer::MeshObject& mesh)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            ++uses[std::minmax(f[k], f[(k + 1) % 3])];
        }
    }
    return uses;
}

} // namespace

TEST_P(RealCages, RefineWithoutWarnings)
{
    const CageCase& c = GetParam();
    const std::string file = std::string(VORN_TEST_MODELS) + "/" + c.file;
    if (!std::ifstream(file))
    {
        GTEST_SKIP() << file << " is not installed (Debian package assimp-testmodels)";
    }
    const ModelLoader::Model model = ModelLoader::load(file);
    size_t cages = 0;
    for (const ModelLoader::Mesh& mesh : model.meshes)
    {
        const VornScene::MeshPrimitive& primitive = *mesh.primitive;
        if (primitive.minVerticesPerFace() != 4 || primitive.maxVerticesPerFace() != 4)
        {
            continue;
        }
        ++cages;
        SCOPED_TRACE(mesh.name);
        const VornScene::MeshPrimitivePtr cage = asCatmullClark(primitive);
        for (const int level : {1, 2})
        {
            SCOPED_TRACE(level);
            VornAppleseed::SubdivisionOptions options;
            options.level = level;
            CapturedMessages messages;
            const foundation::auto_release_ptr<renderer::MeshObject> refined(
                VornAppleseed::MeshAlgo::convert(cage.get(), options));
            EXPECT_TRUE(messages.lines().empty()) << messages.lines().front();
            EXPECT_TRUE(meetsAppleseedInvariants(*refined));
            EXPECT_EQ(refined->get_triangle_count(), 2 * primitive.vertexIds()->readable().size()
                                                         << (2 * (level - 1)));
            if (c.closed)
            {
                for (const auto& [edge, count] : edgeUses(*refined))
                {
                    ASSERT_EQ(count, 2) << edge.first << "-" << edge.second;
                }
            }
        }
    }
    EXPECT_GT(cages, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealCages, testing::ValuesIn(CageCases), CaseName());

#endif // VORNAPPLESEED_TEST_OPENSUBDIV

// --- Lights of real model files ----------------------------------------------------------------

namespace
{

struct RealLight
{
    const char* name;
    const char* model;
    // Worked out from lights.dae (a Z-up file: assimp's (x, y, z) is the file's (x, z, -y)), whose
    // lights all shine down their nodes' -Z, which is -Y here.
    Imath::V3d position;
};

const RealLight RealLights[] = {
    {"Lamp", "point_light", Imath::V3d(0, 1, -1)},
    {"Sun", "directional_light", Imath::V3d(7.076701, 5.147222, 5.572294)},
    {"Spot", "spot_light", Imath::V3d(8.888217, 5.336025, 5.016863)},
    {"Area", "point_light", Imath::V3d(8.063721, 5.273283, 4.19857)},
};

// Blender's lights through the model loader and LightAlgo: each appleseed light sits where the
// file puts it and shines along -Y, its transform's -Z.
TEST(RealModelLights, SitAndShineWhereTheFilePutsThem)
{
    const std::string path = std::string(VORN_TEST_MODELS) + "/Collada/lights.dae";
    if (!std::ifstream(path))
    {
        GTEST_SKIP() << path << " is not installed";
    }
    const ModelLoader::Lights lights = ModelLoader::loadLights(path);
    ASSERT_EQ(lights.lights.size(), std::size(RealLights));
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        const ModelLoader::Light& light = lights.lights[i];
        const RealLight& expected = RealLights[i];
        SCOPED_TRACE(expected.name);
        const char* model = light.kind == ModelLoader::Light::Kind::Point  ? "point_light"
                            : light.kind == ModelLoader::Light::Kind::Spot ? "spot_light"
                                                                           : "directional_light";
        const VornScene::ShaderPtr shader = new VornScene::Shader(model, "light");
        renderer::ColorContainer colours;
        const foundation::auto_release_ptr<renderer::Light> converted(
            VornAppleseed::LightAlgo::convert(shader.get(), light.name, light.lightToWorld,
                                              colours));
        EXPECT_STREQ(converted->get_name(), expected.name);
        EXPECT_STREQ(converted->get_model(), expected.model);
        const foundation::Matrix4d& m = converted->get_transform().get_local_to_parent();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(m(axis, 3), expected.position[axis], 1e-5);
            EXPECT_NEAR(-m(axis, 2), axis == 1 ? -1.0 : 0.0, 1e-6);
        }
    }
}

} // namespace
