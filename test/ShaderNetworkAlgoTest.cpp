#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "ParamArrayTestUtils.h"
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

// "handle.name", split at the first dot, so that "surface.Cs.r" names component r of Cs.
ShaderNetwork::Parameter parameter(const std::string& text)
{
    const size_t dot = text.find('.');
    return ShaderNetwork::Parameter(text.substr(0, dot),
                                    dot == std::string::npos ? "" : text.substr(dot + 1));
}

// A network of shaders named "Test/<handle>" of type "osl:shader", joined by connections written
// "source.parameter->destination.parameter", delivering `output` ("" for none).
VornScene::ShaderNetworkPtr makeNetwork(const Strings& handles, const Strings& connections,
                                        const std::string& output)
{
    VornScene::ShaderNetworkPtr network = new ShaderNetwork();
    for (const std::string& handle : handles)
    {
        network->addShader(handle, new VornScene::Shader("Test/" + handle, "osl:shader"));
    }
    for (const std::string& connection : connections)
    {
        const size_t arrow = connection.find("->");
        network->addConnection(ShaderNetwork::Connection(parameter(connection.substr(0, arrow)),
                                                         parameter(connection.substr(arrow + 2))));
    }
    if (!output.empty())
    {
        network->setOutput(parameter(output));
    }
    return network;
}

// The group's layers by handle, and its connections in the form makeNetwork() reads.
Strings layers(const renderer::ShaderGroup& group)
{
    Strings result;
    for (const renderer::Shader& shader : group.shaders())
    {
        result.push_back(shader.get_layer());
    }
    return result;
}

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
    std::map<foundation::UniqueID, std::string> byId;
    for (const renderer::Shader& shader : group.shaders())
    {
        byId[shader.get_uid()] = std::string("layer ") + shader.get_layer();
    }
    for (const renderer::ShaderConnection& connection : group.shader_connections())
    {
        byId[connection.get_uid()] = connectionText(connection);
    }
    Strings result;
    for (const auto& [id, text] : byId)
    {
        result.push_back(text);
    }
    return result;
}

using ParamArrayTestUtils::entries;

foundation::auto_release_ptr<renderer::ShaderGroup> convert(const ShaderNetwork* network)
{
    return foundation::auto_release_ptr<renderer::ShaderGroup>(
        VornAppleseed::ShaderNetworkAlgo::convert(network));
}

TEST(ShaderNetworkAlgo, LayersFollowTheWalkFromTheOutput)
{
    struct Case
    {
        const char* name;
        Strings shaders;
        Strings connections;
        const char* output;
        Strings layers;
        Strings groupConnections;
    };
    const Case cases[] = {
        {"one shader", {"surface"}, {}, "surface.out", {"surface"}, {}},
        {"output parameter plays no part", {"surface"}, {}, "surface", {"surface"}, {}},
        {"chain",
         {"surface", "mix", "texture"},
         {"texture.out->mix.in", "mix.out->surface.Cs"},
         "surface.out",
         {"texture", "mix", "surface"},
         {"texture.out->mix.in", "mix.out->surface.Cs"}},
        {"diamond",
         {"D", "C", "B", "A"},
         {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"},
         "D.out",
         {"A", "B", "C", "D"},
         {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"}},
        {"diamond whose output lists C first",
         {"D", "C", "B", "A"},
         {"C.out->D.y", "B.out->D.x", "A.out->B.in", "A.out->C.in"},
         "D.out",
         {"A", "C", "B", "D"},
         {"A.out->C.in", "A.out->B.in", "C.out->D.y", "B.out->D.x"}},
        {"one shader feeding two parameters",
         {"B", "A"},
         {"A.r->B.x", "A.g->B.y"},
         "B.out",
         {"A", "B"},
         {"A.r->B.x", "A.g->B.y"}},
        {"shaders off the output's path",
         {"out", "A", "X", "Y"},
         {"A.out->out.in", "A.out->X.in", "Y.out->X.other"},
         "out.out",
         {"A", "out"},
         {"A.out->out.in"}},
        {"loop",
         {"A", "B"},
         {"A.out->B.in", "B.out->A.in"},
         "B.out",
         {"A", "B"},
         {"B.out->A.in", "A.out->B.in"}},
        {"shader feeding itself", {"A"}, {"A.out->A.in"}, "A.out", {"A"}, {"A.out->A.in"}},
    };
    const TestUtils::CapturedMessages captured;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VornScene::ShaderNetworkPtr network = makeNetwork(c.shaders, c.connections, c.output);
        const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
        EXPECT_STREQ(group->get_name(), "shader_group");
        EXPECT_EQ(layers(*group), c.layers);
        EXPECT_EQ(connections(*group), c.groupConnections);
    }
    EXPECT_TRUE(captured.lines().empty());
}

// Each layer's incoming connections are added right after it, once all their sources exist, and
// before the next layer: not gathered at the end.
TEST(ShaderNetworkAlgo, EachLayerIsFollowedByItsIncomingConnections)
{
    struct Case
    {
        const char* name;
        Strings shaders;
        Strings connections;
        const char* output;
        Strings additions;
    };
    const Case cases[] = {
        {"chain",
         {"surface", "mix", "texture"},
         {"texture.out->mix.in", "mix.out->surface.Cs"},
         "surface.out",
         {"layer texture", "layer mix", "texture.out->mix.in", "layer surface",
          "mix.out->surface.Cs"}},
        {"diamond",
         {"D", "C", "B", "A"},
         {"A.out->B.in", "A.out->C.in", "B.out->D.x", "C.out->D.y"},
         "D.out",
         {"layer A", "layer B", "A.out->B.in", "layer C", "A.out->C.in", "layer D", "B.out->D.x",
          "C.out->D.y"}},
        {"loop closes before its source layer exists",
         {"A", "B"},
         {"A.out->B.in", "B.out->A.in"},
         "B.out",
         {"layer A", "B.out->A.in", "layer B", "A.out->B.in"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VornScene::ShaderNetworkPtr network = makeNetwork(c.shaders, c.connections, c.output);
        const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
        EXPECT_EQ(additions(*group), c.additions);
    }
}

TEST(ShaderNetworkAlgo, LayerTypeDropsTheOslPrefixOnly)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* layerType;
    };
    const Case cases[] = {
        {"prefixed", "osl:surface", "surface"},
        {"without prefix", "surface", "surface"},
        {"prefix in capitals", "OSL:surface", "OSL:surface"},
        {"prefix in mixed case", "Osl:shader", "Osl:shader"},
        {"prefix alone", "osl:", ""},
        {"prefix without colon", "osl", "osl"},
        {"prefix twice", "osl:osl:shader", "osl:shader"},
        {"prefix not at the start", " osl:shader", " osl:shader"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VornScene::ShaderNetworkPtr network = new ShaderNetwork();
        network->addShader("layer1", new VornScene::Shader("as_disney_material", c.type));
        network->setOutput(ShaderNetwork::Parameter("layer1", "out"));
        const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
        ASSERT_EQ(group->shaders().size(), 1u);
        const renderer::Shader* shader = group->shaders().get_by_index(0);
        EXPECT_STREQ(shader->get_type(), c.layerType);
        EXPECT_STREQ(shader->get_shader(), "as_disney_material");
        EXPECT_STREQ(shader->get_layer(), "layer1");
    }
}

TEST(ShaderNetworkAlgo, LayerParametersAreTheShadersOslTexts)
{
    VornScene::Shader::Parameters parameters;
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
    EXPECT_EQ(entries(params), (Strings{"Kd=float 0.5", "rampBasis=string linear",
                                        "rampPositions=float[] 0 1 ", "rampValues=float[] 0 1 "}));
    EXPECT_EQ(params, VornAppleseed::ParameterAlgo::convertShaderParameters(parameters));
}

TEST(ShaderNetworkAlgo, ComponentConnectionsAreConvertedOnACopy)
{
    VornScene::Shader::Parameters surfaceParameters;
    surfaceParameters["Cs"] = new Vorn::Color3fData(Imath::Color3f(0.1f, 0.2f, 0.3f));
    VornScene::ShaderNetworkPtr network = makeNetwork({"tex"}, {}, "surface.out");
    network->addShader("surface",
                       new VornScene::Shader("Surface/Test", "osl:surface", surfaceParameters));
    network->addConnection(
        ShaderNetwork::Connection(parameter("tex.out"), parameter("surface.Cs.r")));
    const VornScene::ShaderNetworkPtr before = network->copy();

    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    EXPECT_EQ(layers(*group), (Strings{"tex", "surface_Cs_join", "surface"}));
    EXPECT_EQ(connections(*group),
              (Strings{"tex.out->surface_Cs_join.r", "surface_Cs_join.out->surface.Cs"}));
    const renderer::Shader* join = group->shaders().get_by_name("surface_Cs_join");
    ASSERT_NE(join, nullptr);
    EXPECT_STREQ(join->get_type(), "shader");
    EXPECT_STREQ(join->get_shader(), "VornScene/JoinColor");
    EXPECT_EQ(entries(join->get_parameters()),
              (Strings{"b=float 0.3", "g=float 0.2", "r=float 0.1"}));

    EXPECT_TRUE(network->isEqualTo(before.get()));
}

// A copy of `network` with `shader` under `handle`.
VornScene::ShaderNetworkPtr withShader(const VornScene::ShaderNetworkPtr& network,
                                       const std::string& handle, VornScene::ShaderPtr shader)
{
    const VornScene::ShaderNetworkPtr result = network->copy();
    result->setShader(handle, shader);
    return result;
}

// A network is refused as the caller wrote it, before the component rewrite and before any group
// exists: the caller's network stays as it was, messages name the caller's own connections, and
// no appleseed entity is made (each would draw a unique id).
TEST(ShaderNetworkAlgo, RefusesNetworksItCannotConvertBeforeMakingAnything)
{
    struct Case
    {
        const char* name;
        VornScene::ShaderNetworkPtr network;
        std::string message;
    };
    const VornScene::ShaderNetworkPtr chain =
        makeNetwork({"surface", "tex"}, {"tex.out->surface.Cs"}, "surface.out");
    const Case cases[] = {
        {"null network", nullptr, "Shader network is null."},
        {"no output", makeNetwork({"surface", "mix"}, {"mix.out->surface.Cs.r"}, ""),
         "Shader network has no output."},
        {"output names no shader", makeNetwork({"surface"}, {}, "missing.out"),
         "Shader network output names unknown shader \"missing\"."},
        {"connection from no shader",
         makeNetwork({"surface"}, {"ghost.out->surface.Cs"}, "surface.out"),
         "Shader network connection \"ghost.out\" -> \"surface.Cs\" comes from unknown shader "
         "\"ghost\"."},
        {"connection from no shader deeper in",
         makeNetwork({"surface", "mix"}, {"mix.out->surface.Cs.r", "ghost.out->mix.in"},
                     "surface.out"),
         "Shader network connection \"ghost.out\" -> \"mix.in\" comes from unknown shader "
         "\"ghost\"."},
        {"component connection from no shader names the caller's connection",
         makeNetwork({"b"}, {"ghost.out.r->b.y"}, "b.out"),
         "Shader network connection \"ghost.out.r\" -> \"b.y\" comes from unknown shader "
         "\"ghost\"."},
        {"component connection into a component from no shader",
         makeNetwork({"b"}, {"ghost.out.r->b.Cs.g"}, "b.out"),
         "Shader network connection \"ghost.out.r\" -> \"b.Cs.g\" comes from unknown shader "
         "\"ghost\"."},
        {"NUL in the output's handle", makeNetwork({"a", "a\0b"s}, {}, "a\0b.out"s),
         "Shader handle \"a\\0b\" contains a NUL character."},
        {"NUL in an input's handle, beside the handle it would become",
         makeNetwork({"a", "a\0b"s}, {"a\0b.out->a.in"s}, "a.out"),
         "Shader handle \"a\\0b\" contains a NUL character."},
        {"NUL in a shader name",
         withShader(chain, "tex", new VornScene::Shader("Tex\0ture"s, "osl:shader")),
         "Name \"Tex\\0ture\" of shader \"tex\" contains a NUL character."},
        {"NUL in a shader type",
         withShader(chain, "surface", new VornScene::Shader("Surface", "osl:\0surface"s)),
         "Type \"osl:\\0surface\" of shader \"surface\" contains a NUL character."},
        {"NUL in a parameter name",
         withShader(chain, "tex",
                    new VornScene::Shader("Test/tex", "osl:shader",
                                          {{"sc\0ale"s, new Vorn::FloatData(1.0f)}})),
         "Parameter \"sc\\0ale\" of shader \"tex\" contains a NUL character."},
        {"NUL in a string value",
         withShader(chain, "tex",
                    new VornScene::Shader("Test/tex", "osl:shader",
                                          {{"file", new Vorn::StringData("wo\0od.tx"s)}})),
         "String value \"wo\\0od.tx\" of parameter \"file\" of shader \"tex\" contains a NUL "
         "character."},
        {"NUL in a source parameter",
         makeNetwork({"surface", "tex"}, {"tex.o\0ut->surface.Cs"s}, "surface.out"),
         "Shader network connection \"tex.o\\0ut\" -> \"surface.Cs\" contains a NUL "
         "character."},
        {"NUL in a destination component parameter",
         makeNetwork({"surface", "tex"}, {"tex.out->surface.C\0s.r"s}, "surface.out"),
         "Shader network connection \"tex.out\" -> \"surface.C\\0s.r\" contains a NUL "
         "character."},
    };
    const TestUtils::CapturedMessages captured;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VornScene::ShaderNetworkPtr before = c.network ? c.network->copy() : nullptr;
        const foundation::UniqueID firstId = foundation::new_guid();
        EXPECT_EQ(TestUtils::exceptionText([&] { convert(c.network.get()); }), c.message);
        EXPECT_EQ(foundation::new_guid(), firstId + 1);
        if (c.network)
        {
            EXPECT_TRUE(c.network->isEqualTo(before.get()));
        }
    }
    EXPECT_TRUE(captured.lines().empty());
}

// Only what the output depends on is converted, so only that is checked.
TEST(ShaderNetworkAlgo, ShadersOffTheOutputsPathAreNotChecked)
{
    const VornScene::ShaderNetworkPtr network = withShader(
        makeNetwork({"surface", "orphan\0"s}, {"ghost.out->orphan\0.in"s, "ghost.x.r->orphan\0.y"s},
                    "surface.out"),
        "orphan\0"s, new VornScene::Shader("Orphan\0"s, "osl:\0"s, {{"\0"s, nullptr}}));
    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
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
    for (int i = 1; i < length; ++i)
    {
        network->addConnection(
            ShaderNetwork::Connection(ShaderNetwork::Parameter("s" + std::to_string(i), "out"),
                                      ShaderNetwork::Parameter("s" + std::to_string(i - 1), "in")));
    }
    network->setOutput(ShaderNetwork::Parameter("s0", "out"));

    const foundation::auto_release_ptr<renderer::ShaderGroup> group = convert(network.get());
    ASSERT_EQ(group->shaders().size(), size_t(length));
    ASSERT_EQ(group->shader_connections().size(), size_t(length - 1));
    EXPECT_STREQ(group->shaders().get_by_index(0)->get_layer(), "s99999");
    EXPECT_STREQ(group->shaders().get_by_index(length - 1)->get_layer(), "s0");
    EXPECT_EQ(connectionText(*group->shader_connections().get_by_index(0)),
              "s99999.out->s99998.in");
}

} // namespace
