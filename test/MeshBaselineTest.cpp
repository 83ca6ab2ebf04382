// The benchmarks' plain loop makes exactly the library's mesh objects, so that the benchmarks
// compare equal work.

#include "MeshBaseline.h"

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

using MeshBaseline::Faces;
using MeshTestUtils::fieldsOf;

namespace
{

typedef foundation::auto_release_ptr<renderer::MeshObject> MeshObjectPtr;

void expectEqual(const renderer::MeshObject& ours, const renderer::MeshObject& loop)
{
    ASSERT_EQ(ours.get_vertex_count(), loop.get_vertex_count());
    ASSERT_EQ(ours.get_vertex_normal_count(), loop.get_vertex_normal_count());
    ASSERT_EQ(ours.get_tex_coords_count(), loop.get_tex_coords_count());
    ASSERT_EQ(ours.get_triangle_count(), loop.get_triangle_count());
    ASSERT_EQ(ours.get_motion_segment_count(), loop.get_motion_segment_count());
    for (size_t i = 0; i < ours.get_vertex_count(); ++i)
    {
        ASSERT_EQ(ours.get_vertex(i), loop.get_vertex(i)) << "vertex " << i;
        for (size_t key = 0; key < ours.get_motion_segment_count(); ++key)
        {
            ASSERT_EQ(ours.get_vertex_pose(i, key), loop.get_vertex_pose(i, key));
        }
    }
    for (size_t i = 0; i < ours.get_vertex_normal_count(); ++i)
    {
        ASSERT_EQ(ours.get_vertex_normal(i), loop.get_vertex_normal(i)) << "normal " << i;
        for (size_t key = 0; key < ours.get_motion_segment_count(); ++key)
        {
            ASSERT_EQ(ours.get_vertex_normal_pose(i, key), loop.get_vertex_normal_pose(i, key));
        }
    }
    for (size_t i = 0; i < ours.get_tex_coords_count(); ++i)
    {
        ASSERT_EQ(ours.get_tex_coords(i), loop.get_tex_coords(i)) << "uv " << i;
    }
    for (size_t t = 0; t < ours.get_triangle_count(); ++t)
    {
        ASSERT_EQ(fieldsOf(ours.get_triangle(t)), fieldsOf(loop.get_triangle(t)))
            << "triangle " << t;
    }
}

struct BaselineCase
{
    const char* name;
    Faces faces;
};

using TestUtils::operator<<;

class MeshBaselineLoop : public testing::TestWithParam<BaselineCase>
{
};

const BaselineCase BaselineCases[] = {
    {"Quads", Faces::Quads},
    {"Triangles", Faces::Triangles},
    {"Darts", Faces::Darts},
};

} // namespace

TEST_P(MeshBaselineLoop, MakesTheLibrarysStaticMesh)
{
    const VornScene::MeshPrimitivePtr mesh = MeshBaseline::makeMesh(GetParam().faces, 50);
    const MeshObjectPtr ours(VornAppleseed::MeshAlgo::convert(mesh.get()));
    // Darts have their own vertices, so the split's vertex ids are its corner positions too.
    std::vector<std::uint32_t> corners;
    for (size_t t = 0; t < ours->get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(ours->get_triangle(t));
        corners.insert(corners.end(), {f[0], f[1], f[2]});
    }
    const MeshObjectPtr loop(
        MeshBaseline::convert(*mesh, GetParam().faces == Faces::Darts ? &corners : nullptr));

    expectEqual(*ours, *loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshBaselineLoop, testing::ValuesIn(BaselineCases),
                         TestUtils::CaseName());

TEST(MeshBaselineLoop, MakesTheLibrarysDeformingMesh)
{
    std::vector<VornScene::MeshPrimitivePtr> meshes;
    std::vector<const Vorn::Object*> samples;
    for (int i = 0; i < 4; ++i)
    {
        meshes.push_back(MeshBaseline::makeMesh(Faces::Quads, 50, 0.25f * float(i)));
        samples.push_back(meshes.back().get());
    }

    const MeshObjectPtr ours(VornAppleseed::MeshAlgo::convert(samples));
    const MeshObjectPtr loop(MeshBaseline::convert(samples));

    expectEqual(*ours, *loop);
}
