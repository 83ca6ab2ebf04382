// Shader networks of any shape: missing and unknown shaders, loops, component connections, every
// parameter type, deep chains, NUL characters in handles and parameter names. Only Vorn::Exception
// escapes, its text whole (every text ends with a full stop, so one cut short at a NUL does not);
// the caller's network is unchanged; a group has unique layer names, ends with the output's layer,
// and connects only its own layers.

#include "FuzzInput.h"

#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/Exception.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/shadergroup.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace
{

using VornScene::ShaderNetwork;

std::string handle(FuzzInput::Source& in)
{
    const char* handles[] = {"a", "b", "c", "d", "e", "f", "g", "surface"};
    std::string result = in.pick(handles);
    if (in.in(0, 15) == 15)
        result += std::string(1, '\0') + "x";
    return result;
}

VornScene::ShaderPtr shader(FuzzInput::Source& in)
{
    const char* types[] = {"osl:surface", "osl:shader", "surface", "OSL:shader", "osl:", ""};
    VornScene::ShaderPtr result = new VornScene::Shader(in.name(), in.pick(types));
    for (int n = in.in(0, 4); n > 0; --n)
        result->parameters()[in.name()] = in.data();
    return result;
}

ShaderNetwork::Parameter parameter(FuzzInput::Source& in, const char* const (&names)[6])
{
    const std::string shaderHandle = handle(in);
    std::string name = in.pick(names);
    if (in.in(0, 15) == 15)
        name.insert(in.in<size_t>(0, name.size()), 1, '\0');
    return ShaderNetwork::Parameter(shaderHandle, name);
}

// True for about one input in 4,096, chosen by an FNV-1a hash of all its bytes, so that nearly
// every mutation of a deep input is a shallow one.
bool deepChain(const uint8_t* data, size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 4096 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const VornScene::ShaderNetworkPtr network = new ShaderNetwork();
    for (int n = in.in(0, 10); n > 0; --n)
        network->setShader(handle(in), shader(in));

    const char* const sources[] = {"out", "out.r", "out.g", "out.x", "", "result"};
    const char* const destinations[] = {"in", "Cs.r", "Cs.b", "P.y", "Kd", "in.z"};
    for (int n = in.in(0, 16); n > 0; --n)
    {
        // The toolkit refuses a connection into a shader it does not hold.
        const ShaderNetwork::Connection connection(parameter(in, sources),
                                                   parameter(in, destinations));
        FuzzInput::onlyVornExceptions([&] { network->addConnection(connection); });
    }
    if (in.in(0, 3) == 0)
    {
        // A chain link0 <- link1 <- ...
        // Now and then deep enough to overflow a walk that recursed once per link: rarely, as
        // one such conversion takes about a second under the sanitizers. Which inputs go deep is
        // decided by a hash of the whole input, not by a byte of it: a byte would be kept by
        // most mutations, and as large networks reach code small ones do not, the fuzzer bred
        // deep inputs until they made up most runs (60 runs a second). Ordinary chains reach past
        // 128 links, the last hit-count bucket of the coverage counters.
        const int depth = deepChain(data, size) ? 30000 : in.in(1, 160);
        for (int i = 0; i < depth; ++i)
        {
            const std::string link = "link" + std::to_string(i);
            network->setShader(link, new VornScene::Shader("Test/link", "osl:shader"));
            if (i > 0)
            {
                network->addConnection(ShaderNetwork::Connection(
                    ShaderNetwork::Parameter(link, "out"),
                    ShaderNetwork::Parameter("link" + std::to_string(i - 1), "in")));
            }
        }
        network->setOutput(ShaderNetwork::Parameter("link0", "out"));
    }
    else if (in.in(0, 7) != 0)
    {
        network->setOutput(ShaderNetwork::Parameter(handle(in), in.boolean() ? "out" : ""));
    }
    const Vorn::ObjectPtr before = network->copy();

    foundation::auto_release_ptr<renderer::ShaderGroup> group;
    if (FuzzInput::onlyVornExceptions(
            [&]
            {
                try
                {
                    group = foundation::auto_release_ptr<renderer::ShaderGroup>(
                        VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
                }
                catch (const Vorn::Exception& e)
                {
                    const std::string text = e.what();
                    FuzzInput::check(!text.empty() && text.back() == '.',
                                     "a refusal's text is cut short", text);
                    throw;
                }
            }))
    {
        std::set<std::string> layers;
        std::string last;
        for (const renderer::Shader& layer : group->shaders())
        {
            FuzzInput::check(layers.insert(layer.get_layer()).second, "two layers share a name",
                             layer.get_layer());
            last = layer.get_layer();
        }
        FuzzInput::check(last == network->getOutput().shader.string(),
                         "the output's layer is not the last", last);
        for (const renderer::ShaderConnection& connection : group->shader_connections())
        {
            FuzzInput::check(layers.count(connection.get_src_layer()) &&
                                 layers.count(connection.get_dst_layer()),
                             "a connection names a layer that is not in the group");
        }
    }
    FuzzInput::check(network->isEqualTo(before.get()), "the caller's network changed");
    return 0;
}
