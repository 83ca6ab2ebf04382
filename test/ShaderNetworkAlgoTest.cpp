/*
 * Checks how a shader network becomes an appleseed shader group: which shaders become layers and
 * in what order, which connections and parameters they get, and which networks are refused. Small
 * readers turn a finished group back into text in the notation makeNetwork() takes, so a table row
 * states its input and its result in the same form. The tables share one principle: conversion
 * starts at the output shader and follows connections backwards, placing a shader after its inputs
 * and leaving out what the output does not depend on. Order is part of the result, so lists are
 * compared element by element.
 */
#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "ParamArrayTestUtils.h"
#include "RefusalCases.h"
#include "ShaderNetworkTestUtils.h"
#include "TestUtils.h"

#include "VornAppleseed/ParameterAlgo.h"

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using namespace std::string_literals;
using Strings = std::vector<std::string>;
using VornScene::ShaderNetwork;

using ShaderNetworkTestUtils::makeNetwork;
using ShaderNetworkTestUtils::parameter;

// The group's layers by handle, and its connections in the form makeNetwork() reads.
Strings layers(const renderer::ShaderGroup& group)
{
    // Keeps the container's order, since the position of each layer is what the walk tests check.
    Strings result;
    for (const renderer::Shader& shader : group.shaders())
    {
        result.push_back(shader.get_layer());
    }
    return result;
}

// Gives, for example, "texture.out->mix.in": source layer and parameter, then destination layer
// and parameter.
std::string connectionText(const renderer::ShaderConnection& connection)
{
    return std::string(connection.get_src_layer()) + "." + connection.get_src_param() + "->" +
           connection.get_dst_layer() + "." + connection.get_dst_param();
}

Strings connections(const renderer::ShaderGroup& group)
{
    Strings result;
    for (const renderer::ShaderConnection& connection : group.shader_connections())
    {
        result.push_back(connectionText(connection));
    }
    return result;
}

// Layers and connections live in separate containers, so their relative order only shows in
// their unique ids, which appleseed draws from one increasing counter as each entity is made.
Strings additions(const renderer::ShaderGroup& group)
{
    // The map does the sorting: entries go in by container, layers first, and come out by
    // ascending id, which is the order in which the entities were made.
    std::map<foundation::UniqueID, std::string> byId;
    for (const renderer::Shader& shader : group.shaders())
    {
        byId[shader.get_uid()] = std::string("layer ") + shader.get_layer();
    }
    for (const renderer::ShaderConnection& connection : group.shader_connections())
    {
        // Ids are unique across both kinds of entity, so a connection cannot overwrite a layer's
        // entry.
        byId[connection.get_uid()] = connectionText(connection);
    }
    Strings result;
    // For the Chain row this yields "layer texture", "layer mix", "texture.out->mix.in" and so on,
    // with the two kinds interleaved as they were added.
    for (const auto& [id, text] : byId)
    {
        result.push_back(text);
    }
    return result;
}

using ParamArrayTestUtils::entries;

// Takes ownership of the returned group so that tests need not release it. When the conversion
// throws, there is no group to hold and the exception passes straight through, which the refusal
// tests rely on.
foundation::auto_release_ptr<renderer::ShaderGroup> convert(const ShaderNetwork* network)
{
    return foundation::auto_release_ptr<renderer::ShaderGroup>(
        VornAppleseed::ShaderNetworkAlgo::convert(network));
}

using TestUtils::operator<<;

// The first three fields after the name are the arguments of makeNetwork(), and the last two are
// what layers() and connections() must read back from the group. Rows are filled in by position,
// so the order of the fields matters.
struct WalkCase
{
    const char* name;
    Strings shaders;
    // The order of this list is significant: a shader's inputs are walked in the order in which
    // its connections are listed.
    Strings connections;
    // Written as "shader.parameter". The parameter may be missing, as only the shader decides
    // where the walk starts.
    const char* output;
    Strings layers;
    Strings groupConnections;
};

// In Diamond, D lists B before C, and B needs A, giving A, B, C, D: A is placed once although two
// shaders read it. Listing C first gives A, C, B, D. Connections are grouped by the layer they go
// into, in layer order, so there A.out->C.in precedes A.out->B.in although it was listed later. In
// Loop the walk goes from B to A, finds B already under way and stops, so A comes first. Adapters
// sit directly before the shader that reads them and are named after the parameter, as in
// mid_Cs_join or tex_out_split.
const WalkCase kWalkCases[] = {
    {"OneShader", {"surface"}, {}, "surface.out", {"surface"}, {}},
    {"OutputParameterPlaysNoPart", {"surface"}, {}, "surface", {"surface"}, {}},
    {"Chain",
     {"surface", "mix", "texture"},
     {"texture.out->mix.in", "mix.out->surface.Cs"},
     "surface.out",
     {"texture", "mix", "surface"},
     {"texture.out->mix.in", "mix.out->surface.Cs"}},
    {"Diamond",
     {"D", "C", "B", "A"},
     {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"},
     "D.out",
     {"A", "B", "C", "D"},
     {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"}},
    {"DiamondWhoseOutputListsCFirst",
     {"D", "C", "B", "A"},
     {"C.out->D.y", "B.out->D.x", "A.out->B.in", "A.out->C.in"},
     "D.out",
     {"A", "C", "B", "D"},
     {"A.out->C.in", "A.out->B.in", "C.out->D.y", "B.out->D.x"}},
    {"OneShaderFeedingTwoParameters",
     {"B", "A"},
     {"A.r->B.x", "A.g->B.y"},
     "B.out",
     {"A", "B"},
     {"A.r->B.x", "A.g->B.y"}},
    {"ShadersOffTheOutputsPath",
     {"out", "A", "X", "Y"},
     {"A.out->out.in", "A.out->X.in", "Y.out->X.other"},
     "out.out",
     {"A", "out"},
     {"A.out->out.in"}},
    {"Loop",
     {"A", "B"},
     {"A.out->B.in", "B.out->A.in"},
     "B.out",
     {"A", "B"},
     {"B.out->A.in", "A.out->B.in"}},
    {"ShaderFeedingItself", {"A"}, {"A.out->A.in"}, "A.out", {"A"}, {"A.out->A.in"}},
    // A component connection anywhere on the output's path gets its adapter, not only one into
    // the output shader, which is walked last.
    {"ComponentWrittenUpstreamOfTheOutput",
     {"surface", "mid", "tex"},
     {"tex.out->mid.Cs.r", "mid.out->surface.Cs"},
     "surface.out",
     {"tex", "mid_Cs_join", "mid", "surface"},
     {"tex.out->mid_Cs_join.r", "mid_Cs_join.out->mid.Cs", "mid.out->surface.Cs"}},
    {"ComponentReadUpstreamOfTheOutput",
     {"surface", "mid", "tex"},
     {"tex.out.r->mid.Kd", "mid.out->surface.Cs"},
     "surface.out",
     {"tex", "tex_out_split", "mid", "surface"},
     {"tex.out->tex_out_split.in", "tex_out_split.r->mid.Kd", "mid.out->surface.Cs"}},
};

class ShaderNetworkAlgoWalk : public testing::TestWithParam<WalkCase>
{
};

TEST_P(ShaderNetworkAlgoWalk, LayersFollowTheWalkFromTheOutput)
{
    const WalkCase& c = GetParam();
    // Has to exist before the conversion, because the check at the end is that converting wrote no
    // message.
    const TestUtils::CapturedMessages captured;
    const VornScene::ShaderNetworkPtr network = makeNetwork(c.shaders, c.connections, c.output);
    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    // The group's name is fixed and does not depend on the network.
    EXPECT_STREQ(group->get_name(), "shader_group");
    EXPECT_EQ(layers(*group), c.layers);
    EXPECT_EQ(connections(*group), c.groupConnections);
    EXPECT_TRUE(captured.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderNetworkAlgoWalk, testing::ValuesIn(kWalkCases),
                         TestUtils::CaseName());

// Takes the same input as a WalkCase but expects one merged list, as additions() returns it:
// "layer" and a handle for a layer, the plain connection text for a connection.
struct AdditionCase
{
    const char* name;
    Strings shaders;
    Strings connections;
    const char* output;
    Strings additions;
};

// In a loop one connection has to be added before its source: the walk from B reaches A first, so
// B.out->A.in follows layer A while layer B is still to come. Waiting for the source would move
// that connection behind layer B and change the row's list.
const AdditionCase kAdditionCases[] = {
    {"Chain",
     {"surface", "mix", "texture"},
     {"texture.out->mix.in", "mix.out->surface.Cs"},
     "surface.out",
     {"layer texture", "layer mix", "texture.out->mix.in", "layer surface", "mix.out->surface.Cs"}},
    {"Diamond",
     {"D", "C", "B", "A"},
     {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"},
     "D.out",
     {"layer A", "layer B", "A.out->B.in", "layer C", "A.out->C.in", "layer D", "B.out->D.x",
      "C.out->D.y"}},
    {"LoopClosesBeforeItsSourceLayerExists",
     {"A", "B"},
     {"A.out->B.in", "B.out->A.in"},
     "B.out",
     {"layer A", "B.out->A.in", "layer B", "A.out->B.in"}},
};

class ShaderNetworkAlgoAdditions : public testing::TestWithParam<AdditionCase>
{
};

// Each layer's incoming connections are added right after it, once all their sources exist, and
// before the next layer: not gathered at the end.
TEST_P(ShaderNetworkAlgoAdditions, EachLayerIsFollowedByItsIncomingConnections)
{
    const AdditionCase& c = GetParam();
    const VornScene::ShaderNetworkPtr network = makeNetwork(c.shaders, c.connections, c.output);
    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    // The separate lists of the walk test would look the same if the connections were all added at
    // the end, so only this merged order tells the two apart.
    EXPECT_EQ(additions(*group), c.additions);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderNetworkAlgoAdditions, testing::ValuesIn(kAdditionCases),
                         TestUtils::CaseName());

struct LayerTypeCase
{
    const char* name;
    const char* type;
    const char* layerType;
};

// The prefix is matched exactly, in lower case, with its colon and at the very start, and is
// removed once: "osl:osl:shader" becomes "osl:shader", and " osl:shader" with its leading space
// stays as it is. A type that is only the prefix becomes empty and is still accepted.
const LayerTypeCase kLayerTypeCases[] = {
    {"Prefixed", "osl:surface", "surface"},
    {"WithoutPrefix", "surface", "surface"},
    {"PrefixInCapitals", "OSL:surface", "OSL:surface"},
    {"PrefixInMixedCase", "Osl:shader", "Osl:shader"},
    {"PrefixAlone", "osl:", ""},
    {"PrefixWithoutColon", "osl", "osl"},
    {"PrefixTwice", "osl:osl:shader", "osl:shader"},
    {"PrefixNotAtTheStart", " osl:shader", " osl:shader"},
    {"Empty", "", ""},
};

class ShaderNetworkAlgoLayerType : public testing::TestWithParam<LayerTypeCase>
{
};

TEST_P(ShaderNetworkAlgoLayerType, DropsTheOslPrefixOnly)
{
    const LayerTypeCase& c = GetParam();
    // Built directly, so that the type under test reaches the shader exactly as the row writes it.
    VornScene::ShaderNetworkPtr network = new ShaderNetwork();
    network->addShader("layer1", new VornScene::Shader("as_disney_material", c.type));
    network->setOutput(ShaderNetwork::Parameter("layer1", "out"));
    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    // Stops the test here if the group is empty, as the lines below use its first layer.
    ASSERT_EQ(group->shaders().size(), 1u);
    const renderer::Shader* shader = group->shaders().get_by_index(0);
    EXPECT_STREQ(shader->get_type(), c.layerType);
    // The shader's name and its handle pass through unchanged; only the type is shortened.
    EXPECT_STREQ(shader->get_shader(), "as_disney_material");
    EXPECT_STREQ(shader->get_layer(), "layer1");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderNetworkAlgoLayerType, testing::ValuesIn(kLayerTypeCases),
                         TestUtils::CaseName());

TEST(ShaderNetworkAlgo, LayerParametersAreTheShadersOslTexts)
{
    VornScene::Shader::Parameters parameters;
    // The four entries cover different outcomes. The float gives one parameter, the spline gives
    // three named after it with Basis, Positions and Values, and the bool and the null entry give
    // none.
    parameters["Kd"] = new Vorn::FloatData(0.5f);
    parameters["enabled"] = new Vorn::BoolData(true);
    parameters["ramp"] = new Vorn::SplineffData(Vorn::Splineff(
        Vorn::CubicBasisf::linear(), Vorn::Splineff::PointContainer{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    parameters["unset"] = nullptr;
    VornScene::ShaderNetworkPtr network = new ShaderNetwork();
    network->addShader("surface", new VornScene::Shader("Surface/Test", "osl:surface", parameters));
    network->setOutput(ShaderNetwork::Parameter("surface", "out"));

    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    const renderer::ParamArray& params = group->shaders().get_by_index(0)->get_parameters();
    // The exact list proves the absences too: an entry for "enabled" or "unset" would make it
    // longer.
    EXPECT_EQ(entries(params), (Strings{"Kd=float 0.5", "rampBasis=string linear",
                                        "rampPositions=float[] 0 1 ", "rampValues=float[] 0 1 "}));
    // Ties the layer to the shared parameter conversion, so a change there has to show in the
    // layer as well.
    EXPECT_EQ(params, VornAppleseed::ParameterAlgo::convertShaderParameters(parameters));
}

TEST(ShaderNetworkAlgo, ComponentConnectionsAreConvertedOnACopy)
{
    VornScene::Shader::Parameters surfaceParameters;
    surfaceParameters["Cs"] = new Vorn::Color3fData(Imath::Color3f(0.1f, 0.2f, 0.3f));
    // The output names "surface" before that shader is added, because it is added by hand below to
    // give it a value for Cs.
    VornScene::ShaderNetworkPtr network = makeNetwork({"tex"}, {}, "surface.out");
    network->addShader("surface",
                       new VornScene::Shader("Surface/Test", "osl:surface", surfaceParameters));
    network->addConnection(
        ShaderNetwork::Connection(parameter("tex.out"), parameter("surface.Cs.r")));
    // Taken before the conversion as a separate network, so that a change to the caller's network
    // would show in the comparison at the end.
    const VornScene::ShaderNetworkPtr before = network->copy();

    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    EXPECT_EQ(layers(*group), (Strings{"tex", "surface_Cs_join", "surface"}));
    EXPECT_EQ(connections(*group),
              (Strings{"tex.out->surface_Cs_join.r", "surface_Cs_join.out->surface.Cs"}));
    const renderer::Shader* join = group->shaders().get_by_name("surface_Cs_join");
    ASSERT_NE(join, nullptr);
    EXPECT_STREQ(join->get_type(), "shader");
    EXPECT_STREQ(join->get_shader(), "VornScene/JoinColor");
    // The adapter starts from the colour that Cs had, 0.1, 0.2, 0.3. Only r is connected, so
    // without this g and b would lose their values of 0.2 and 0.3. The entries are listed by name,
    // which is why b comes first.
    EXPECT_EQ(entries(join->get_parameters()),
              (Strings{"b=float 0.3", "g=float 0.2", "r=float 0.1"}));

    EXPECT_TRUE(network->isEqualTo(before.get()));
}

// A copy of `network` with `shader` under `handle`.
VornScene::ShaderNetworkPtr withShader(const VornScene::ShaderNetworkPtr& network,
                                       const std::string& handle, VornScene::ShaderPtr shader)
{
    // Works on a copy because several refusal rows start from the same chain, and changing that
    // one would carry one row's bad shader into the others.
    const VornScene::ShaderNetworkPtr result = network->copy();
    result->setShader(handle, shader);
    return result;
}

using RefusalCase = RefusalCases::NetworkRefusal;

// The rows the bad-input table runs too, then this module's own.
std::vector<RefusalCase> refusalCases()
{
    // A valid network of two shaders, so a row made from it by withShader() can be refused only
    // for the shader it replaces.
    const VornScene::ShaderNetworkPtr chain =
        makeNetwork({"surface", "tex"}, {"tex.out->surface.Cs"}, "surface.out");
    std::vector<RefusalCase> cases = RefusalCases::networkRefusals();
    // Strings holding a NUL need the s suffix, which keeps the characters after it; a plain
    // literal turned into a string would end at the NUL and the row would test a valid name. Cut
    // at the NUL, the handle "a\0b" would read as "a", which is another shader in the same
    // network. Messages spell the NUL as a backslash and a zero, so the expected texts contain no
    // real NUL.
    const std::vector<RefusalCase> own = {
        {"ConnectionFromNoShaderDeeperIn",
         makeNetwork({"surface", "mix"}, {"mix.out->surface.Cs.r", "ghost.out->mix.in"},
                     "surface.out"),
         "Shader network connection \"ghost.out\" -> \"mix.in\" comes from unknown shader "
         "\"ghost\"."},
        {"ComponentConnectionFromNoShaderNamesTheCallersConnection",
         makeNetwork({"b"}, {"ghost.out.r->b.y"}, "b.out"),
         "Shader network connection \"ghost.out.r\" -> \"b.y\" comes from unknown shader "
         "\"ghost\"."},
        {"ComponentConnectionIntoAComponentFromNoShader",
         makeNetwork({"b"}, {"ghost.out.r->b.Cs.g"}, "b.out"),
         "Shader network connection \"ghost.out.r\" -> \"b.Cs.g\" comes from unknown shader "
         "\"ghost\"."},
        {"NulInAnInputsHandleBesideTheHandleItWouldBecome",
         makeNetwork({"a", "a\0b"s}, {"a\0b.out->a.in"s}, "a.out"),
         "Shader handle \"a\\0b\" contains a NUL character."},
        {"NulInAShaderName",
         withShader(chain, "tex", new VornScene::Shader("Tex\0ture"s, "osl:shader")),
         "Name \"Tex\\0ture\" of shader \"tex\" contains a NUL character."},
        {"NulInAShaderType",
         withShader(chain, "surface", new VornScene::Shader("Surface", "osl:\0surface"s)),
         "Type \"osl:\\0surface\" of shader \"surface\" contains a NUL character."},
        {"NulInAParameterName",
         withShader(chain, "tex",
                    new VornScene::Shader("Test/tex", "osl:shader",
                                          {{"sc\0ale"s, new Vorn::FloatData(1.0f)}})),
         "Parameter \"sc\\0ale\" of shader \"tex\" contains a NUL character."},
        {"NulInAStringValue",
         withShader(chain, "tex",
                    new VornScene::Shader("Test/tex", "osl:shader",
                                          {{"file", new Vorn::StringData("wo\0od.tx"s)}})),
         "String value \"wo\\0od.tx\" of parameter \"file\" of shader \"tex\" contains a NUL "
         "character."},
        {"NulInASourceParameter",
         makeNetwork({"surface", "tex"}, {"tex.o\0ut->surface.Cs"s}, "surface.out"),
         "Shader network connection \"tex.o\\0ut\" -> \"surface.Cs\" contains a NUL "
         "character."},
        // The connection that closes the loop is checked with the shader it goes into, before
        // the walk reaches its source, whose handle the message quotes unchecked.
        {"NulInALoopClosingConnectionFromAHandleNotYetChecked",
         makeNetwork({"a", "b\0"s}, {"a.out->b\0.in"s, "b\0.o\0ut->a.in"s}, "b\0.out"s),
         "Shader network connection \"b\\0.o\\0ut\" -> \"a.in\" contains a NUL character."},
        {"NulInADestinationComponentParameter",
         makeNetwork({"surface", "tex"}, {"tex.out->surface.C\0s.r"s}, "surface.out"),
         "Shader network connection \"tex.out\" -> \"surface.C\\0s.r\" contains a NUL "
         "character."},
    };
    // The shared rows stay in front and this module's rows follow; test names come from the rows,
    // so a name must not occur in both lists.
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

class ShaderNetworkAlgoRefusal : public testing::TestWithParam<RefusalCase>
{
};

// A network is refused as the caller wrote it, before the component rewrite and before any group
// exists: the caller's network stays as it was, messages name the caller's own connections, and
// no appleseed entity is made (each would draw a unique id).
TEST_P(ShaderNetworkAlgoRefusal, RefusesNetworksItCannotConvertBeforeMakingAnything)
{
    const RefusalCase& c = GetParam();
    const TestUtils::CapturedMessages captured;
    // The NullNetwork row has no network to copy, and its null pointer goes to convert() as it is.
    const VornScene::ShaderNetworkPtr before = c.network ? c.network->copy() : nullptr;
    // Drawing an id here and another after the refusal brackets the conversion.
    const foundation::UniqueID firstId = foundation::new_guid();
    EXPECT_EQ(TestUtils::exceptionText([&] { convert(c.network.get()); }), c.message);
    // With nothing made in between, the second id directly follows the first. A single layer or
    // group made before the refusal, even if released again, would have used up firstId + 1 and
    // shifted this one.
    EXPECT_EQ(foundation::new_guid(), firstId + 1);
    if (c.network)
    {
        EXPECT_TRUE(c.network->isEqualTo(before.get()));
    }
    // A refusal is reported by the exception alone and writes no message as well.
    EXPECT_TRUE(captured.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderNetworkAlgoRefusal, testing::ValuesIn(refusalCases()),
                         TestUtils::CaseName());

// Only what the output depends on is converted, so only that is checked.
TEST(ShaderNetworkAlgo, ShadersOffTheOutputsPathAreNotChecked)
{
    // The orphan has nearly everything that is refused elsewhere: NULs in its handle, name, type
    // and a parameter name, and two connections from an unknown shader, one of them reading a
    // component. Nothing leads from it to the surface, so the backward walk never meets it.
    const VornScene::ShaderNetworkPtr network = withShader(
        makeNetwork({"surface", "orphan\0"s}, {"ghost.out->orphan\0.in"s, "ghost.x.r->orphan\0.y"s},
                    "surface.out"),
        "orphan\0"s, new VornScene::Shader("Orphan\0"s, "osl:\0"s, {{"\0"s, nullptr}}));
    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    // A single layer also shows that no adapter was made for the orphan's component connection.
    EXPECT_EQ(layers(*group), Strings{"surface"});
}

// Deep enough that a walk recursing once per link overflows the stack, under the sanitizers too.
TEST(ShaderNetworkAlgo, ConvertsAChainOfAHundredThousandShaders)
{
    const int length = 100000;
    VornScene::ShaderNetworkPtr network = new ShaderNetwork();
    for (int i = 0; i < length; ++i)
    {
        network->addShader("s" + std::to_string(i), new VornScene::Shader("Test/s", "osl:shader"));
    }
    // Starts at 1 because each link runs from shader i into shader i - 1, which makes one
    // connection fewer than there are shaders and puts s99999 at the far end from the output.
    for (int i = 1; i < length; ++i)
    {
        network->addConnection(
            ShaderNetwork::Connection(ShaderNetwork::Parameter("s" + std::to_string(i), "out"),
                                      ShaderNetwork::Parameter("s" + std::to_string(i - 1), "in")));
    }
    network->setOutput(ShaderNetwork::Parameter("s0", "out"));

    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    // Both sizes are asserted, not just expected, because the lookups below use the first and last
    // positions.
    ASSERT_EQ(group->shaders().size(), size_t(length));
    ASSERT_EQ(group->shader_connections().size(), size_t(length - 1));
    // The shader furthest from the output has no inputs and so becomes the first layer, and the
    // output s0 becomes the last.
    EXPECT_STREQ(group->shaders().get_by_index(0)->get_layer(), "s99999");
    EXPECT_STREQ(group->shaders().get_by_index(length - 1)->get_layer(), "s0");
    // The first layer brings no connection with it, so the first one added is the input of the
    // second layer, s99998.
    EXPECT_EQ(connectionText(*group->shader_connections().get_by_index(0)),
              "s99999.out->s99998.in");
}

} // namespace
