// The mesh conversion over real model files (Debian's assimp-testmodels), polygons kept as the
// files give them: every mesh must come out as appleseed relies on it, with each face's triangles
// covering exactly the face.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"
#include "ModelLoader.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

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
