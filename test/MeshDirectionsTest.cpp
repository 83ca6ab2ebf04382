// Tests of how normals and tangents become unit directions, in the static conversion and in the
// keys alike: ordinary values, and the extreme ones real assets bring. The results are exact, as
// the header promises: each expected value is the single-precision result of the documented
// steps.

#include "VornAppleseed/MeshAlgo.h"

#include "MeshTestUtils.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using renderer::GVector3;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

const float Infinity = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

struct DirectionCase
{
    const char* name;
    Imath::V3f input;
    GVector3 expected;
    bool notFinite;
};

class MeshAlgoDirections : public testing::TestWithParam<DirectionCase>
{
};

const DirectionCase DirectionCases[] = {
    {"Unit", {0, 1, 0}, {0, 1, 0}, false},
    {"LengthTwo", {0, 0, 2}, {0, 0, 1}, false},
    {"ZeroBecomesX", {0, 0, 0}, {1, 0, 0}, false},
    // Multiplied by one single-precision reciprocal: dividing by the length would give
    // 0.857142866 for x.
    {"ByTheReciprocal", {3, 1, 1.5f}, {0.857142925f, 0.285714298f, 0.428571463f}, false},
    // From a real scan: the squared length overflows.
    {"Huge", {-0.00579f, -4.52e23f, -2.68e16f}, {-1.28097345e-26f, -1.0f, -5.92920355e-8f}, false},
    {"HugeAlongX", {-1e20f, 0, 0}, {-1, 0, 0}, false},
    {"LargestFloats", {3.4e38f, -3.4e38f, 0}, {0.707106769f, -0.707106769f, 0}, false},
    // The squared length underflows to zero.
    {"TinyAlongX", {-1e-30f, 0, 0}, {-1, 0, 0}, false},
    {"TinyAlongY", {0, -1e-25f, 0}, {0, -1, 0}, false},
    {"Subnormal", {1e-40f, 1e-40f, 0}, {0.707106769f, 0.707106769f, 0}, false},
    {"InfiniteAlongX", {Infinity, 5, 0}, {1, 0, 0}, true},
    {"InfiniteInTwoComponents", {-Infinity, 2, Infinity}, {-0.707106769f, 0, 0.707106769f}, true},
    {"NotANumber", {NaN, 1, 0}, {1, 0, 0}, true},
    // Any component: with x and z zero, the zero rule would otherwise keep the NaN.
    {"NotANumberInY", {0, NaN, 0}, {1, 0, 0}, true},
};

} // namespace

TEST_P(MeshAlgoDirections, NormalsTangentsAndKeysAlike)
{
    const DirectionCase& c = GetParam();
    const MeshPrimitivePtr mesh = twoTriangles();
    // The case's value first and last, between unit values.
    const std::vector<Imath::V3f> values = {c.input, {0, 0, 1}, {0, 0, 1}, c.input};
    setVariable(mesh.get(), "N", PrimitiveVariable::Vertex, v3fs(values));
    setVariable(mesh.get(), "uTangent", PrimitiveVariable::Vertex, v3fs(values));
    // A key of the same values is normalised the same way.
    const MeshPrimitivePtr key = mesh->copy();
    CapturedMessages messages;

    const auto alone = convertMesh(mesh.get());
    const auto meshObject = convertSamples({mesh, key}, false);

    ASSERT_EQ(alone->get_vertex_normal_count(), 4u);
    ASSERT_EQ(alone->get_vertex_tangent_count(), 4u);
    for (const size_t i : {0, 3})
    {
        SCOPED_TRACE("value " + std::to_string(i));
        for (const GVector3& result :
             {alone->get_vertex_normal(i), alone->get_vertex_tangent(i),
              meshObject->get_vertex_normal(i), meshObject->get_vertex_tangent(i),
              meshObject->get_vertex_normal_pose(i, 0), meshObject->get_vertex_tangent_pose(i, 0)})
        {
            EXPECT_EQ(bitsOf(result), bitsOf(c.expected));
        }
    }
    EXPECT_EQ(meshObject->get_vertex_normal(1), GVector3(0, 0, 1));
    EXPECT_TRUE(meetsAppleseedInvariants(*alone));
    EXPECT_TRUE(meetsAppleseedInvariants(*meshObject));
    std::vector<std::string> expected;
    if (c.notFinite)
    {
        const std::string normals = meshWarning(
            "Variable \"N\" has values that are not finite - 2 of 4 normals stored as unit "
            "directions.");
        const std::string tangents = meshWarning(
            "Variable \"uTangent\" has values that are not finite - 2 of 4 tangents stored as "
            "unit directions.");
        // The static conversion's, the base's, then the key's, which names its sample.
        expected = {
            normals,
            tangents,
            normals,
            tangents,
            meshWarning("Variable \"N\" of motion sample 1 has values that are not finite - 2 of "
                        "4 normals stored as unit directions."),
            meshWarning("Variable \"uTangent\" of motion sample 1 has values that are not finite "
                        "- 2 of 4 tangents stored as unit directions.")};
    }
    EXPECT_EQ(messages.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshAlgoDirections, testing::ValuesIn(DirectionCases), CaseName());
