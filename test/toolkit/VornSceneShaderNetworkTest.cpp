/*
 * Checks the container that holds shaders by handle together with their connections and one
 * output. Most tests start from the same network of four shaders and then replace, remove or copy
 * parts of it. They pin the rules other code can lean on: insertion order is kept, a connection's
 * destination must exist while its source need not, and removing a shader also removes whatever
 * refers to it. Two short tests at the end cover Parameter itself and refused shaders.
 */
#include "VornScene/ShaderNetwork.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using VornScene::Shader;
using VornScene::ShaderNetwork;
using VornScene::ShaderNetworkPtr;
typedef ShaderNetwork::Connection Connection;
typedef ShaderNetwork::Parameter Parameter;

// texture and noise feed mix, mix feeds surface.
class ShaderNetworkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        network = new ShaderNetwork();
        // All four shaders have to be added before the connections, because a connection into an
        // unknown shader throws.
        for (const char* handle : {"surface", "mix", "texture", "noise"})
        {
            network->addShader(handle, new Shader(std::string("Test/") + handle, "osl:shader"));
        }
        network->addConnection(kMixToSurface);
        // The connection to "b" goes in before the one to "a", so a network that sorted its inputs
        // by name would fail the order test.
        network->addConnection(kTextureToMix);
        network->addConnection(kNoiseToMix);
        network->setOutput(Parameter("surface", "out"));
    }

    const Connection kMixToSurface{Parameter("mix", "out"), Parameter("surface", "Cs")};
    const Connection kTextureToMix{Parameter("texture", "out"), Parameter("mix", "b")};
    const Connection kNoiseToMix{Parameter("noise", "out"), Parameter("mix", "a")};
    ShaderNetworkPtr network;
};

TEST_F(ShaderNetworkTest, KeepsShadersAndConnectionsInInsertionOrder)
{
    EXPECT_EQ(network->typeId(), Vorn::ShaderNetworkTypeId);
    EXPECT_EQ(network->size(), 4u);
    EXPECT_EQ(network->shaderHandles(),
              (std::vector<Vorn::InternedString>{"surface", "mix", "texture", "noise"}));
    EXPECT_EQ(network->inputConnections("mix"),
              (std::vector<Connection>{kTextureToMix, kNoiseToMix}));
    EXPECT_EQ(network->inputConnections("surface"), std::vector<Connection>{kMixToSurface});
    EXPECT_TRUE(network->inputConnections("texture").empty());
    // Asking for an unknown handle is no error: connections come back empty and getShader() gives
    // null.
    EXPECT_TRUE(network->inputConnections("unknown").empty());
    EXPECT_EQ(network->outputConnections("mix"), std::vector<Connection>{kMixToSurface});
    EXPECT_EQ(network->getShader("mix")->getName(), "Test/mix");
    EXPECT_EQ(network->getShader("unknown"), nullptr);
}

TEST_F(ShaderNetworkTest, AddShaderReplacesInPlaceAndKeepsConnections)
{
    network->addShader("mix", new Shader("Test/other"));
    EXPECT_EQ(network->getShader("mix")->getName(), "Test/other");
    // Position 1 is where "mix" was first added; a replacement that removed and appended it would
    // move it to the end.
    EXPECT_EQ(network->shaderHandles().at(1), Vorn::InternedString("mix"));
    EXPECT_EQ(network->inputConnections("mix").size(), 2u);
}

TEST_F(ShaderNetworkTest, RefusesConnectionIntoUnknownShaderButKeepsUnknownSource)
{
    try
    {
        network->addConnection(Connection(Parameter("mix", "out"), Parameter("nowhere", "in")));
        FAIL() << "no exception";
    }
    catch (const Vorn::Exception& e)
    {
        EXPECT_STREQ(e.what(),
                     "ShaderNetwork::addConnection: destination shader \"nowhere\" does not exist");
    }

    const Connection dangling(Parameter("missing", "out"), Parameter("surface", "Ks"));
    network->addConnection(dangling);
    // Adding an equal connection again has no effect, so the list below holds it once.
    network->addConnection(dangling);
    EXPECT_EQ(network->inputConnections("surface"),
              (std::vector<Connection>{kMixToSurface, dangling}));
}

TEST_F(ShaderNetworkTest, RemoveShaderDropsItsConnectionsBothWays)
{
    network->removeShader("mix");
    EXPECT_EQ(network->shaderHandles(),
              (std::vector<Vorn::InternedString>{"surface", "texture", "noise"}));
    EXPECT_TRUE(network->inputConnections("surface").empty());
    // Connections are dropped where "mix" was the source and also where it was the destination, so
    // texture and noise lose their only output.
    EXPECT_TRUE(network->outputConnections("texture").empty());
    EXPECT_TRUE(network->outputConnections("noise").empty());
    EXPECT_THROW(network->removeShader("mix"), Vorn::Exception);

    network->removeShader("surface");
    // The output pointed at "surface", so removing that shader leaves an output that tests false.
    EXPECT_FALSE(network->getOutput());
}

TEST_F(ShaderNetworkTest, RemoveConnection)
{
    network->removeConnection(kTextureToMix);
    EXPECT_EQ(network->inputConnections("mix"), std::vector<Connection>{kNoiseToMix});
    EXPECT_TRUE(network->outputConnections("texture").empty());
    // Removing a connection that is no longer there throws instead of being ignored.
    EXPECT_THROW(network->removeConnection(kTextureToMix), Vorn::Exception);
}

TEST_F(ShaderNetworkTest, CopyIsDeepAndEqual)
{
    // getShader() gives a const pointer, so the cast is needed to edit the parameters of the
    // shader inside the network.
    Shader* texture = const_cast<Shader*>(network->getShader("texture"));
    texture->parameters()["scale"] = new Vorn::FloatData(2.0f);

    const ShaderNetworkPtr copy = network->copy();
    EXPECT_TRUE(copy->isEqualTo(network.get()));
    EXPECT_NE(copy->getShader("texture"), network->getShader("texture"));
    EXPECT_NE(copy->getShader("texture")->parameters().at("scale"),
              texture->parameters().at("scale"));

    // Only the original gets the new value 3; the copy still holds 2, so the two must now differ.
    texture->parameters()["scale"] = new Vorn::FloatData(3.0f);
    EXPECT_FALSE(copy->isEqualTo(network.get()));
}

TEST_F(ShaderNetworkTest, EqualityComparesConnectionOrderAndOutput)
{
    const ShaderNetworkPtr reordered = network->copy();
    // Removing and adding the same connection moves it to the end: the inputs of mix change from
    // b, a to a, b, with the same set of connections.
    reordered->removeConnection(kTextureToMix);
    reordered->addConnection(kTextureToMix);
    EXPECT_FALSE(reordered->isEqualTo(network.get()));

    const ShaderNetworkPtr otherOutput = network->copy();
    otherOutput->setOutput(Parameter("mix", "out"));
    EXPECT_FALSE(otherOutput->isEqualTo(network.get()));
}

TEST(ShaderNetworkParameterTest, TruthAndOrder)
{
    EXPECT_FALSE(Parameter());
    // Truth depends on the shader handle alone; a name without a handle still counts as empty.
    EXPECT_FALSE(Parameter("", "out"));
    EXPECT_TRUE(Parameter("a"));
    // The handle is compared before the name, so "a" with "z" sorts ahead of "b" with "a".
    EXPECT_LT(Parameter("a", "z"), Parameter("b", "a"));
    EXPECT_LT(Parameter("a", "a"), Parameter("a", "b"));
    EXPECT_FALSE(Parameter("a", "b") < Parameter("a", "b"));
}

TEST(ShaderNetworkAddShaderTest, RefusesEmptyHandleAndNullShader)
{
    const ShaderNetworkPtr network = new ShaderNetwork();
    EXPECT_THROW(network->addShader("", new Shader()), Vorn::Exception);
    EXPECT_THROW(network->addShader("a", nullptr), Vorn::Exception);
    // A refused call must leave no entry behind for its handle.
    EXPECT_EQ(network->size(), 0u);
}

} // namespace
