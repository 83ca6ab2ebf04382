// The benchmarks' plain loop makes exactly the library's mesh objects, so that the benchmarks
// compare equal work.

#include "MeshBaseline.h"

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

using MeshBaseline::Faces;

namespace
{

// Owns the plain pointer that convert() returns and calls release() on it at the end of the scope,
// as appleseed's entities require.
typedef foundation::auto_release_ptr<renderer::MeshObject> MeshObjectPtr;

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

// Library and baseline convert the same mesh, so any difference comes from the conversion.
TEST_P(MeshBaselineLoop, MakesTheLibrarysStaticMesh)
{
    const VornScene::MeshPrimitivePtr mesh = MeshBaseline::makeMesh(GetParam().faces, 50);
    const MeshObjectPtr ours(VornAppleseed::MeshAlgo::convert(mesh.get()));
    // The darts' split as the baseline works it out itself, not as the library made it.
    const std::vector<std::uint32_t> corners = MeshBaseline::dartCorners(*mesh);
    // Only the darts need a split of their own; the other faces pass null.
    const MeshObjectPtr loop(
        MeshBaseline::convert(*mesh, GetParam().faces == Faces::Darts ? &corners : nullptr));

    MeshTestUtils::expectIdenticalMeshObjects(*ours, *loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshBaselineLoop, testing::ValuesIn(BaselineCases),
                         TestUtils::CaseName());

// A plain TEST that does not use the fixture above: GoogleTest lists the parameterised tests under
// "Cases/MeshBaselineLoop".
TEST(MeshBaselineLoop, MakesTheLibrarysDeformingMesh)
{
    // Keeps the meshes alive while `samples` points at them. When this vector grows it moves its
    // smart pointers, not the meshes, so those addresses stay good.
    std::vector<VornScene::MeshPrimitivePtr> meshes;
    std::vector<const Vorn::Object*> samples;
    for (int i = 0; i < 4; ++i)
    {
        // The last argument is 0, 0.25, 0.5 and 0.75, one value per sample.
        meshes.push_back(MeshBaseline::makeMesh(Faces::Quads, 50, 0.25f * float(i)));
        samples.push_back(meshes.back().get());
    }

    const MeshObjectPtr ours(VornAppleseed::MeshAlgo::convert(samples));
    const MeshObjectPtr loop(MeshBaseline::convert(samples));

    MeshTestUtils::expectIdenticalMeshObjects(*ours, *loop);
}
