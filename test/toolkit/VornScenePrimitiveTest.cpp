/*
 * Checks how a plane mesh hands out its primitive variables: directly as typed data, expanded
 * through their indices, and after a copy. The table-driven part builds a fresh mesh for each
 * case, asks for one variable as V3f data and compares the result with the expected outcome. The
 * other tests build their own plane, because they change its indices or its copied data along the
 * way.
 */
#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

// Null and Throws are kept apart: a variable that doesn't fit the request gives a null pointer,
// while an indexed one that passes the interpolation test raises an exception.
enum class Outcome
{
    Null,
    Found,
    Throws
};

struct VariableDataCase
{
    const char* name;
    std::string variable;
    PrimitiveVariable::Interpolation required;
    Outcome outcome;
};

using TestUtils::operator<<;

// "P" is plain Vertex data, "uv" indexed FaceVarying data (of another type than the one asked
// for), "s" Uniform data of another type.
class VariableDataTest : public testing::TestWithParam<VariableDataCase>
{
protected:
    void SetUp() override
    {
        mesh = MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)));
        // All four indices point at the single value, so the variable is well formed yet indexed.
        mesh->variables["uv"] = PrimitiveVariable(
            PrimitiveVariable::FaceVarying, new Vorn::V2fVectorData(std::vector<Imath::V2f>(1)),
            new Vorn::IntVectorData(std::vector<int>(4, 0)));
        mesh->variables["s"] = PrimitiveVariable(PrimitiveVariable::Uniform,
                                                 new Vorn::FloatVectorData(std::vector<float>(1)));
    }

    MeshPrimitivePtr mesh;
};

// The cases pin the order of the tests. "uv" asked as Vertex gives null, so interpolation is
// judged before indices; asked as FaceVarying it throws although its V2f type doesn't match
// either, so indices are judged before type.
TEST_P(VariableDataTest, TestsInterpolationThenIndicesThenType)
{
    const VariableDataCase& c = GetParam();
    const Vorn::V3fVectorData* data = nullptr;
    try
    {
        data = mesh->variableData<Vorn::V3fVectorData>(c.variable, c.required);
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_EQ(c.outcome, Outcome::Throws);
        EXPECT_EQ(std::string(e.what()),
                  "Primitive::variableData() can only be used for non-indexed variables. Use "
                  "Primitive::expandedVariableData() or access Primitive::variables directly. "
                  "Primitive variable name: '" +
                      c.variable + "'");
        return;
    }
    EXPECT_NE(c.outcome, Outcome::Throws);
    if (c.outcome == Outcome::Found)
    {
        // The pointer must be the mesh's own data object and not a copy, and the const overload
        // must give the same one.
        EXPECT_EQ(data, mesh->variables.at(c.variable).data.get());
        const MeshPrimitive* constMesh = mesh.get();
        EXPECT_EQ(constMesh->variableData<Vorn::V3fVectorData>(c.variable, c.required), data);
    }
    else
    {
        EXPECT_EQ(data, nullptr);
    }
}

const VariableDataCase kVariableDataCases[] = {
    {"Absent", "N", PrimitiveVariable::Vertex, Outcome::Null},
    {"Matching", "P", PrimitiveVariable::Vertex, Outcome::Found},
    {"AnyInterpolation", "P", PrimitiveVariable::Invalid, Outcome::Found},
    {"OtherInterpolation", "P", PrimitiveVariable::Varying, Outcome::Null},
    {"Indexed", "uv", PrimitiveVariable::FaceVarying, Outcome::Throws},
    {"IndexedAnyInterpolation", "uv", PrimitiveVariable::Invalid, Outcome::Throws},
    {"IndexedOtherInterpolation", "uv", PrimitiveVariable::Vertex, Outcome::Null},
    {"OtherType", "s", PrimitiveVariable::Uniform, Outcome::Null},
};

INSTANTIATE_TEST_SUITE_P(Cases, VariableDataTest, testing::ValuesIn(kVariableDataCases),
                         TestUtils::CaseName());

TEST(PrimitiveTest, ExpandedVariableDataAppliesIndices)
{
    const MeshPrimitivePtr mesh =
        MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)));
    mesh->variables["uv"] =
        PrimitiveVariable(PrimitiveVariable::FaceVarying,
                          new Vorn::V2fVectorData({{0, 0}, {1, 1}}, Vorn::GeometricData::UV),
                          new Vorn::IntVectorData({1, 0, 0, 1}));

    const Vorn::V2fVectorDataPtr uv =
        mesh->expandedVariableData<Vorn::V2fVectorData>("uv", PrimitiveVariable::FaceVarying);
    ASSERT_NE(uv, nullptr);
    // Indices 1, 0, 0, 1 pick from the values (0, 0) and (1, 1), so two stored values become four,
    // starting with (1, 1).
    EXPECT_EQ(uv->readable(), (std::vector<Imath::V2f>{{1, 1}, {0, 0}, {0, 0}, {1, 1}}));
    EXPECT_EQ(uv->getInterpretation(), Vorn::GeometricData::UV);

    const Vorn::V3fVectorDataPtr p = mesh->expandedVariableData<Vorn::V3fVectorData>("P");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p.get(), mesh->variables.at("P").data.get());
    EXPECT_TRUE(p->isEqualTo(mesh->variables.at("P").data.get()));

    EXPECT_EQ(mesh->expandedVariableData<Vorn::V2fVectorData>("uv", PrimitiveVariable::Vertex),
              nullptr);
    // A type mismatch gives null here even though "uv" is indexed, where variableData() would
    // throw.
    EXPECT_EQ(mesh->expandedVariableData<Vorn::V3fVectorData>("uv"), nullptr);

    // Two values allow the indices 0 and 1, so 2 is the smallest one out of range. The message has
    // to name both the index and its position, which are 2 here.
    mesh->variables["uv"].indices->writable()[2] = 2;
    try
    {
        mesh->expandedVariableData<Vorn::V2fVectorData>("uv");
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Primitive::expandedVariableData(): index 2 at position 2 of "
                               "primitive variable 'uv' is outside its 2 values");
    }
}

TEST(PrimitiveTest, CopyDeepCopiesVariablesSharingStorage)
{
    const MeshPrimitivePtr mesh =
        MeshPrimitive::createPlane(Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)));
    const MeshPrimitivePtr copy = mesh->copy();
    const Vorn::V3fVectorData* p = mesh->variableData<Vorn::V3fVectorData>("P");
    Vorn::V3fVectorData* copiedP = copy->variableData<Vorn::V3fVectorData>("P");
    EXPECT_TRUE(copy->isEqualTo(mesh.get()));
    EXPECT_NE(copiedP, p);
    // The copy has its own data objects, but the vectors behind them stay shared until writable()
    // is called on one of them, which then gets storage of its own.
    EXPECT_EQ(copiedP->readable().data(), p->readable().data());

    copiedP->writable()[0] = Imath::V3f(5.0f);
    EXPECT_EQ(p->readable()[0], Imath::V3f(0.0f));
    EXPECT_FALSE(copy->isEqualTo(mesh.get()));
}

} // namespace
