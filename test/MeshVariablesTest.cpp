// Tests of the checks of the optional mesh variables: what the conversion leaves out, or keeps
// after a clean-up, and the warning that says why. The rows are shared with the bad-input table
// (MeshRefusalCases.h).

#include "VornAppleseed/MeshAlgo.h"

#include "MeshRefusalCases.h"
#include "MeshTestUtils.h"

#include "Vorn/Object.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

const std::uint32_t None = renderer::Triangle::None;

using RefusalCases::VariableWarning;

class MeshAlgoWarnings : public testing::TestWithParam<VariableWarning>
{
};

// Converts `mesh` after the case's set-up, and checks the warnings and what the mesh object kept.
void expectWarnings(const VariableWarning& c, const MeshPrimitivePtr& mesh)
{
    c.setUp(mesh.get());
    CapturedMessages messages;

    const auto meshObject = convertMesh(mesh.get());

    EXPECT_EQ(messages.lines(), c.warnings);
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    EXPECT_EQ(meshObject->get_tex_coords_count(), c.texCoords);
    EXPECT_EQ(meshObject->get_vertex_normal_count(), c.normals);
    EXPECT_EQ(meshObject->get_vertex_tangent_count(), c.tangents);
    const std::vector<std::uint32_t> noIndices(3 * meshObject->get_triangle_count(), None);
    if (c.texCoords == 0)
    {
        EXPECT_EQ(texCoordIndices(*meshObject), noIndices);
    }
    if (c.normals == 0)
    {
        EXPECT_EQ(normalIndices(*meshObject), noIndices);
    }
}

} // namespace

TEST_P(MeshAlgoWarnings, LeaveTheDataOut)
{
    expectWarnings(GetParam(), twoTriangles());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoWarnings,
                         testing::ValuesIn(RefusalCases::triangleVariableWarnings()), CaseName());

namespace
{

class MeshAlgoQuadWarnings : public testing::TestWithParam<VariableWarning>
{
};

} // namespace

TEST_P(MeshAlgoQuadWarnings, LeaveTheDataOut)
{
    expectWarnings(GetParam(), twoQuads());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoQuadWarnings,
                         testing::ValuesIn(RefusalCases::quadVariableWarnings()), CaseName());

namespace
{

class MeshAlgoCleanedDirections : public testing::TestWithParam<VariableWarning>
{
};

} // namespace

TEST_P(MeshAlgoCleanedDirections, AreKeptAfterTheirWarning)
{
    expectWarnings(GetParam(), twoTriangles());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoCleanedDirections,
                         testing::ValuesIn(RefusalCases::cleanedDirectionWarnings()), CaseName());
