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

namespace
{

// Names that sort right next to the ones the conversion reads ("N", "P", "uTangent", "uv"), or
// share their first letters, holding data the conversion would refuse or warn of as its own.
const char* const NeighbourNames[] = {"",   "A",       "M",   "N ",        "NN",        "N\xff",
                                      "O",  "P2",      "Pa",  "Pref",      "Q",         "u",
                                      "uT", "uTangen", "uU",  "uTangent2", "uTangentZ", "ut",
                                      "uu", "uv\x01",  "uvs", "v",         "\xff"};

void addNeighbours(VornScene::MeshPrimitive& mesh)
{
    for (const char* name : NeighbourNames)
    {
        mesh.variables[name] = VornScene::PrimitiveVariable(
            VornScene::PrimitiveVariable::FaceVarying, new Vorn::FloatVectorData({1.0f}),
            new Vorn::IntVectorData({7}));
    }
}

} // namespace

// The conversion finds its variables among others of neighbouring names, and reads none of those.
TEST(MeshBaselineLoop, IgnoresNeighbouringNames)
{
    std::vector<VornScene::MeshPrimitivePtr> meshes;
    std::vector<const Vorn::Object*> samples;
    for (int i = 0; i < 2; ++i)
    {
        meshes.push_back(MeshBaseline::makeMesh(Faces::Quads, 50, 0.25f * float(i)));
        samples.push_back(meshes.back().get());
    }
    const MeshObjectPtr loop(MeshBaseline::convert(samples));
    for (const VornScene::MeshPrimitivePtr& mesh : meshes)
    {
        addNeighbours(*mesh);
    }

    TestUtils::CapturedMessages messages;
    const MeshObjectPtr ours(VornAppleseed::MeshAlgo::convert(samples));

    EXPECT_TRUE(messages.lines().empty());
    MeshTestUtils::expectIdenticalMeshObjects(*ours, *loop);
}
