/*
 * Checks a shader's default state, then that a copy compares equal while holding its own parameter
 * objects, and that equality follows later edits to a parameter or to the type.
 */
#include "VornScene/Shader.h"

#include "Vorn/TypedData.h"

#include <gtest/gtest.h>

namespace
{

using VornScene::Shader;
using VornScene::ShaderPtr;

TEST(ShaderTest, DefaultsAndCopy)
{
    const ShaderPtr empty = new Shader();
    EXPECT_EQ(empty->typeId(), Vorn::ShaderTypeId);
    EXPECT_EQ(empty->getName(), "");
    EXPECT_EQ(empty->getType(), "surface");
    EXPECT_TRUE(empty->parameters().empty());

    Shader::Parameters parameters;
    parameters["Kd"] = new Vorn::FloatData(0.5f);
    // A null parameter value must get through both copying and comparison.
    parameters["unset"] = nullptr;
    const ShaderPtr shader = new Shader("Surface/Plastic", "osl:surface", parameters);
    const ShaderPtr copy = shader->copy();
    EXPECT_TRUE(copy->isEqualTo(shader.get()));
    EXPECT_NE(copy->parameters().at("Kd"), shader->parameters().at("Kd"));
    EXPECT_EQ(copy->parameters().at("unset"), nullptr);

    // Replaces the copy's entry alone: 0.25 against 0.5 breaks equality, and a new object holding
    // 0.5 restores it, so parameters compare by content rather than by pointer.
    copy->parameters()["Kd"] = new Vorn::FloatData(0.25f);
    EXPECT_FALSE(copy->isEqualTo(shader.get()));
    copy->parameters()["Kd"] = new Vorn::FloatData(0.5f);
    EXPECT_TRUE(copy->isEqualTo(shader.get()));
    copy->setType("surface");
    EXPECT_FALSE(copy->isEqualTo(shader.get()));
}

} // namespace
