/*
 * Checks two operations on shader networks: the depth-first walk from a shader up through its
 * inputs, and the conversion of connections to single components into connections through split
 * and join shaders. The walk is tested with small tables of cases, against a recursive reference
 * on random networks, and on a very long chain. The conversion changes a network in place, so its
 * tests build one, convert it and then compare handles, connections and parameters. The order of
 * connections matters throughout, since it decides both the order of visits and the order in which
 * adapters appear.
 */
#include "VornScene/ShaderNetworkAlgo.h"

#include "Vorn/TypedData.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

using VornScene::Shader;
using VornScene::ShaderNetwork;
using VornScene::ShaderNetworkPtr;
typedef ShaderNetwork::Connection Connection;
typedef ShaderNetwork::Parameter Parameter;
typedef std::vector<Vorn::InternedString> Handles;

// Connections written "source.out -> destination.parameter", shaders added in order of first
// mention as destination, then as source.
ShaderNetworkPtr makeNetwork(const Handles& shaders,
                             const std::vector<std::pair<const char*, const char*>>& connections,
                             const char* output)
{
    ShaderNetworkPtr network = new ShaderNetwork();
    // Shaders go in before connections because addConnection() throws when the destination doesn't
    // exist. A source may be missing, which the dangling case relies on.
    for (const Vorn::InternedString& handle : shaders)
    {
        network->addShader(handle, new Shader("Test/" + handle.string(), "osl:shader"));
    }
    for (size_t i = 0; i < connections.size(); ++i)
    {
        // Numbering the inputs in0, in1 and so on keeps two connections between the same pair of
        // shaders distinct; equal ones would be stored only once.
        network->addConnection(
            Connection(Parameter(connections[i].first, "out"),
                       Parameter(connections[i].second, "in" + std::to_string(i))));
    }
    // An empty handle makes a Parameter that tests false, so the network counts as having no
    // output and the walk visits nothing.
    network->setOutput(Parameter(output, "out"));
    return network;
}

struct WalkCase
{
    const char* name;
    Handles shaders;
    std::vector<std::pair<const char*, const char*>> connections;
    const char* output;
    Handles expected;
};

using TestUtils::operator<<;

class DepthFirstTraverseTest : public testing::TestWithParam<WalkCase>
{
};

TEST_P(DepthFirstTraverseTest, VisitsEachShaderAfterItsInputs)
{
    const WalkCase& c = GetParam();
    const ShaderNetworkPtr network = makeNetwork(c.shaders, c.connections, c.output);
    Handles visited;
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(
        network.get(), [&](const Vorn::InternedString& handle) { visited.push_back(handle); });
    EXPECT_EQ(visited, c.expected);
}

// In "Diamond", D's inputs are B then C. The walk goes D, B, A, visits A and B, then enters C,
// finds A already entered, and visits C and D. In "Loop" the walk starts at b and enters a, whose
// input b is already entered, so a is visited first and the walk ends at b.
const WalkCase kWalkCases[] = {
    {"Single", {"surface"}, {}, "surface", {"surface"}},
    {"Chain",
     {"surface", "mix", "texture"},
     {{"mix", "surface"}, {"texture", "mix"}},
     "surface",
     {"texture", "mix", "surface"}},
    {"Diamond",
     {"D", "C", "B", "A"},
     {{"B", "D"}, {"C", "D"}, {"A", "C"}, {"A", "B"}},
     "D",
     {"A", "B", "C", "D"}},
    {"SharedInputTwiceIntoOneShader",
     {"surface", "texture"},
     {{"texture", "surface"}, {"texture", "surface"}},
     "surface",
     {"texture", "surface"}},
    {"Loop", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, "b", {"a", "b"}},
    {"UnreachableShaderSkipped",
     {"surface", "texture", "orphan"},
     {{"texture", "surface"}, {"texture", "orphan"}},
     "surface",
     {"texture", "surface"}},
    {"DanglingSourceVisited",
     {"surface"},
     {{"missing", "surface"}},
     "surface",
     {"missing", "surface"}},
    {"NoOutput", {"surface"}, {}, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DepthFirstTraverseTest, testing::ValuesIn(kWalkCases),
                         TestUtils::CaseName());

TEST(DepthFirstTraverseWalkTest, SharesTheVisitedSetBetweenWalks)
{
    const ShaderNetworkPtr network =
        makeNetwork({"a", "b", "texture"}, {{"texture", "a"}, {"texture", "b"}}, "a");
    // The caller owns this set. Handles found in it are skipped, so the second walk doesn't visit
    // "texture" again and adds only "b".
    std::unordered_set<Vorn::InternedString> visited;
    Handles order;
    const auto visitor = [&](const Vorn::InternedString& handle) { order.push_back(handle); };
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(network.get(), "a", visitor, visited);
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(network.get(), "b", visitor, visited);
    EXPECT_EQ(order, (Handles{"texture", "a", "b"}));
}

// A caller that meets a handle naming no shader finds the connection that led there among those
// into the shaders entered: the ones visited, and the ones on the path waiting for their inputs.
TEST(DepthFirstTraverseWalkTest, VisitedHoldsTheShadersOnThePathDuringAVisit)
{
    const ShaderNetworkPtr network =
        makeNetwork({"surface", "mix", "other"},
                    {{"mix", "surface"}, {"other", "surface"}, {"tex", "mix"}}, "surface");
    std::unordered_set<Vorn::InternedString> visited;
    std::vector<std::unordered_set<Vorn::InternedString>> seen;
    // The visitor stores a copy of the set at each visit, since the set goes on growing during the
    // walk.
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(
        network.get(), "surface", [&](const Vorn::InternedString&) { seen.push_back(visited); },
        visited);
    using Set = std::unordered_set<Vorn::InternedString>;
    // The visits come in the order tex, mix, other, surface. At the first one surface and mix are
    // already in the set although they are still waiting for their inputs, and "other" joins only
    // once mix is done.
    EXPECT_EQ(seen, (std::vector<Set>{Set{"surface", "mix", "tex"}, Set{"surface", "mix", "tex"},
                                      Set{"surface", "mix", "tex", "other"},
                                      Set{"surface", "mix", "tex", "other"}}));
}

// The walk as a plain recursion, the order the explicit stack must keep: inputs in the network's
// order, each handle entered once, the handle visited after its inputs.
void recursiveWalk(const ShaderNetwork* network, const Vorn::InternedString& handle,
                   std::unordered_set<Vorn::InternedString>& entered, Handles& order)
{
    // The handle is marked before its inputs are followed, not after. Otherwise a loop such as a
    // to b to a would recurse without end.
    if (!entered.insert(handle).second)
    {
        return;
    }
    for (const Connection& connection : network->inputConnections(handle))
    {
        // A source that names no shader is followed too: it has no input connections, so it is
        // simply appended to the order.
        recursiveWalk(network, connection.source.shader, entered, order);
    }
    order.push_back(handle);
}

// Random networks of a few dozen shaders with many connections: shared inputs, loops, shaders
// feeding themselves, dangling sources and unreachable shaders all turn up.
TEST(DepthFirstTraverseWalkTest, VisitsInTheOrderOfARecursiveWalk)
{
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        // Adds the seed to the message of a failure, so that the failing network can be built
        // again.
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The standard fixes the sequence of std::mt19937 for a given seed, and plain remainders
        // are used instead of library distributions, whose results may differ between
        // implementations.
        std::mt19937 random(seed);
        const int shaderCount = 1 + int(random() % 40);
        const int connectionCount = int(random() % 120);
        ShaderNetworkPtr network = new ShaderNetwork();
        for (int i = 0; i < shaderCount; ++i)
        {
            network->addShader("s" + std::to_string(i), new Shader("Test/s", "osl:shader"));
        }
        for (int i = 0; i < connectionCount; ++i)
        {
            // One source in ten names no shader.
            const int source = int(random() % (shaderCount + shaderCount / 10 + 1));
            // Destinations stay below shaderCount, as addConnection() refuses unknown ones.
            // Sources may go beyond it: with 40 shaders they range from 0 to 44, and s40 to s44
            // don't exist.
            const int destination = int(random() % shaderCount);
            network->addConnection(Connection(
                Parameter("s" + std::to_string(source), "out" + std::to_string(random() % 3)),
                Parameter("s" + std::to_string(destination), "in" + std::to_string(i))));
        }
        const Vorn::InternedString start("s" + std::to_string(random() % shaderCount));

        std::unordered_set<Vorn::InternedString> expectedEntered;
        Handles expected;
        recursiveWalk(network.get(), start, expectedEntered, expected);

        std::unordered_set<Vorn::InternedString> entered;
        Handles order;
        VornScene::ShaderNetworkAlgo::depthFirstTraverse(
            network.get(), start,
            [&](const Vorn::InternedString& handle) { order.push_back(handle); }, entered);
        EXPECT_EQ(order, expected);
        // The sets must agree as well as the order, including the handles of dangling sources.
        EXPECT_EQ(entered, expectedEntered);
    }
}

// A recursive walk needs a stack frame per link: such a chain overflows an 8 MB stack, and a
// tenth of it does under AddressSanitizer.
TEST(DepthFirstTraverseWalkTest, WalksAChainOfAHundredThousandShaders)
{
    const int length = 100000;
    ShaderNetworkPtr network = new ShaderNetwork();
    for (int i = 0; i < length; ++i)
    {
        network->addShader("s" + std::to_string(i), new Shader("Test/s", "osl:shader"));
    }
    // Each shader feeds the one numbered just below it, so s0 is the end of the chain and s99999
    // has no input.
    for (int i = 1; i < length; ++i)
    {
        network->addConnection(Connection(Parameter("s" + std::to_string(i), "out"),
                                          Parameter("s" + std::to_string(i - 1), "in")));
    }
    network->setOutput(Parameter("s0", "out"));

    // Visits should run from s99999 down to s0, so this holds the number expected next.
    int next = length - 1;
    bool inOrder = true;
    // One flag stands in for a hundred thousand separate expectations. After a mismatch the &&
    // skips the decrement, so the count stops there.
    VornScene::ShaderNetworkAlgo::depthFirstTraverse(
        network.get(), [&](const Vorn::InternedString& handle)
        { inOrder = inOrder && handle.string() == "s" + std::to_string(next--); });
    EXPECT_TRUE(inOrder);
    // The counter reaches -1 only after s0 has been compared; a walk that ended early would leave
    // it higher even with inOrder still true.
    EXPECT_EQ(next, -1);
}

// tex.c and vec.P are read by component, surface.Cs is written by component.
class ComponentConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        network = new ShaderNetwork();
        Shader::Parameters parameters;
        // Three different values let the test tell which component of Cs ended up in which
        // parameter of the join.
        parameters["Cs"] = new Vorn::Color3fData(Imath::Color3f(0.1f, 0.2f, 0.3f));
        network->addShader("surface", new Shader("Test/surface", "osl:surface", parameters));
        for (const char* handle : {"tex", "noise", "vec"})
        {
            network->addShader(handle, new Shader(std::string("Test/") + handle, "osl:shader"));
        }
        for (const Connection& connection : kInputs)
        {
            network->addConnection(connection);
        }
        network->setOutput(Parameter("surface", "out"));
    }

    float floatParameter(const char* handle, const char* name) const
    {
        return Vorn::runTimeCast<Vorn::FloatData>(
                   network->getShader(handle)->parameters().at(name).get())
            ->readable();
    }

    // The order is deliberate input to the test: Cs.g comes before Cs.r, with the whole connection
    // to Kd between them. As a member with an initialiser, the list is ready before SetUp() reads
    // it.
    const std::vector<Connection> kInputs{
        {Parameter("tex", "c.r"), Parameter("surface", "Cs.g")},
        {Parameter("noise", "out"), Parameter("surface", "Kd")},
        {Parameter("tex", "c.b"), Parameter("surface", "Cs.r")},
        {Parameter("vec", "P.x"), Parameter("surface", "roughness")},
    };
    ShaderNetworkPtr network;
};

TEST_F(ComponentConnectionTest, RoutesComponentsThroughAdapters)
{
    VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(network.get());

    // Adapters are appended as the connections call for them. The first connection needs
    // tex_c_split and surface_Cs_join, the third reuses both, and the fourth adds vec_P_split.
    EXPECT_EQ(network->shaderHandles(), (Handles{"surface", "tex", "noise", "vec", "tex_c_split",
                                                 "surface_Cs_join", "vec_P_split"}));
    // The two connections into Cs become one from the join, which takes the place of the first of
    // them, ahead of Kd.
    EXPECT_EQ(network->inputConnections("surface"),
              (std::vector<Connection>{
                  {Parameter("surface_Cs_join", "out"), Parameter("surface", "Cs")},
                  {Parameter("noise", "out"), Parameter("surface", "Kd")},
                  {Parameter("vec_P_split", "x"), Parameter("surface", "roughness")},
              }));
    // The components stay crossed as they were: red of tex.c goes to green of Cs, and blue goes to
    // red.
    EXPECT_EQ(network->inputConnections("surface_Cs_join"),
              (std::vector<Connection>{
                  {Parameter("tex_c_split", "r"), Parameter("surface_Cs_join", "g")},
                  {Parameter("tex_c_split", "b"), Parameter("surface_Cs_join", "r")},
              }));
    // Both components read from tex.c share one split, so a single connection feeds it.
    EXPECT_EQ(network->inputConnections("tex_c_split"),
              (std::vector<Connection>{{Parameter("tex", "c"), Parameter("tex_c_split", "in")}}));
    EXPECT_EQ(network->inputConnections("vec_P_split"),
              (std::vector<Connection>{{Parameter("vec", "P"), Parameter("vec_P_split", "in")}}));

    // The component letters choose the adapter: r and b lead to SplitColor, x to SplitVector.
    EXPECT_EQ(network->getShader("tex_c_split")->getName(), "VornScene/SplitColor");
    EXPECT_EQ(network->getShader("vec_P_split")->getName(), "VornScene/SplitVector");
    const Shader* join = network->getShader("surface_Cs_join");
    EXPECT_EQ(join->getName(), "VornScene/JoinColor");
    EXPECT_EQ(join->getType(), "osl:shader");
    // The join takes over the value Cs had on the surface. This matters for b, which nothing is
    // connected to and which therefore has to keep 0.3.
    EXPECT_EQ(floatParameter("surface_Cs_join", "r"), 0.1f);
    EXPECT_EQ(floatParameter("surface_Cs_join", "g"), 0.2f);
    EXPECT_EQ(floatParameter("surface_Cs_join", "b"), 0.3f);
}

TEST_F(ComponentConnectionTest, AdapterHandlesAvoidExistingShaders)
{
    // Occupies the handle the split would get, so the conversion has to append a number and leave
    // this shader as it is.
    network->addShader("tex_c_split", new Shader("Test/taken"));
    VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(network.get());
    EXPECT_EQ(network->getShader("tex_c_split")->getName(), "Test/taken");
    EXPECT_EQ(network->getShader("tex_c_split1")->getName(), "VornScene/SplitColor");
}

TEST(ComponentConnectionAlgoTest, LeavesWholeConnectionsAlone)
{
    const ShaderNetworkPtr network = makeNetwork(
        {"surface", "mix", "texture"}, {{"mix", "surface"}, {"texture", "mix"}}, "surface");
    // The suffixes w and a are not taken as components, so this connection has to survive
    // unchanged, just like the ones without a suffix.
    network->addConnection(Connection(Parameter("texture", "c.w"), Parameter("mix", "c.a")));
    // The conversion works in place, so the state to compare with has to be copied first.
    const ShaderNetworkPtr original = network->copy();
    VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(network.get());
    EXPECT_TRUE(network->isEqualTo(original.get()));
}

TEST(ComponentConnectionAlgoTest, JoinOfVectorStartsAtZeroWithoutValue)
{
    const ShaderNetworkPtr network = makeNetwork({"surface", "vec"}, {}, "surface");
    // The source is a whole output, so only a join is needed and no split. The surface has no
    // parameter N from which the join could take its values.
    network->addConnection(Connection(Parameter("vec", "out"), Parameter("surface", "N.z")));
    VornScene::ShaderNetworkAlgo::convertOSLComponentConnections(network.get());
    const Shader* join = network->getShader("surface_N_join");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->getName(), "VornScene/JoinVector");
    EXPECT_EQ(
        network->inputConnections("surface_N_join"),
        (std::vector<Connection>{{Parameter("vec", "out"), Parameter("surface_N_join", "z")}}));
    // All three parameters must exist with the value 0, including z, which is also connected.
    for (const char* component : {"x", "y", "z"})
    {
        EXPECT_EQ(
            Vorn::runTimeCast<Vorn::FloatData>(join->parameters().at(component).get())->readable(),
            0.0f)
            << component;
    }
}

} // namespace
