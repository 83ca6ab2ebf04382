// Benchmarks of the shading and naming conversions. Each reports a ratio against a baseline
// measured in the same run, since the machines are shared and absolute times drift:
// - network conversion per shader against the same shape at 10^3 shaders;
// - parameter text against a std::ostringstream writing the same text;
// - colour entities under one base name against inserting them under names known in advance.

#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/ParameterAlgo.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"

#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/InternedString.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/color.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/utility.h"

#include <benchmark/benchmark.h>

#include <Imath/ImathColor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using VornScene::ShaderNetwork;
using VornScene::ShaderNetworkPtr;
typedef std::chrono::steady_clock Clock;

double secondsSince(const Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds per call of `f`, over as many calls as fill a tenth of a second (at least three).
template <typename F>
double secondsPerCall(F&& f)
{
    f(); // warm up
    const Clock::time_point start = Clock::now();
    int calls = 0;
    do
    {
        f();
        ++calls;
    } while (calls < 3 || secondsSince(start) < 0.1);
    return secondsSince(start) / calls;
}

// --- network conversion ------------------------------------------------------------------------

// Every shader carries the parameters of a typical pattern node.
VornScene::ShaderPtr patternShader()
{
    VornScene::Shader::Parameters parameters;
    parameters["amount"] = new Vorn::FloatData(0.5f);
    parameters["tint"] = new Vorn::Color3fData(Imath::Color3f(1.0f, 0.5f, 0.25f));
    parameters["mode"] = new Vorn::IntData(2);
    return new VornScene::Shader("Pattern/Mix", "osl:shader", parameters);
}

// The handles of a network's shaders: the prefix, then the shader's number counted from `first`,
// so that pieces of a large network can be numbered as their share of it.
struct Handles
{
    char prefix;
    size_t first;

    std::string operator()(size_t i) const { return prefix + std::to_string(first + i); }
};

void connect(ShaderNetwork& network, const Handles& handle, size_t source, size_t destination,
             const std::string& input)
{
    network.addConnection(
        ShaderNetwork::Connection(ShaderNetwork::Parameter(handle(source), "out"),
                                  ShaderNetwork::Parameter(handle(destination), input)));
}

// s0 <- s1 <- s2 ... : the deepest walk, one shader per level.
ShaderNetworkPtr chain(size_t shaders, const Handles& handle)
{
    ShaderNetworkPtr network = new ShaderNetwork();
    for (size_t i = 0; i < shaders; ++i)
    {
        network->addShader(handle(i), patternShader());
    }
    for (size_t i = 1; i < shaders; ++i)
    {
        connect(*network, handle, i, i - 1, "in");
    }
    network->setOutput(ShaderNetwork::Parameter(handle(0), "out"));
    return network;
}

// Layers of ten shaders, each fed by two of the layer below (its own column and the next), the
// output s0 fed by the whole top layer: shared inputs everywhere, depth a tenth of the size.
ShaderNetworkPtr lattice(size_t shaders, const Handles& handle)
{
    const size_t width = 10;
    ShaderNetworkPtr network = new ShaderNetwork();
    for (size_t i = 0; i < shaders; ++i)
    {
        network->addShader(handle(i), patternShader());
    }
    for (size_t column = 0; column < width && 1 + column < shaders; ++column)
    {
        connect(*network, handle, 1 + column, 0, "in" + std::to_string(column));
    }
    for (size_t i = 1; i + width < shaders; ++i)
    {
        const size_t column = (i - 1) % width;
        const size_t neighbour = i - column + width + (column + 1) % width;
        connect(*network, handle, i + width, i, "a");
        if (neighbour < shaders)
        {
            connect(*network, handle, neighbour, i, "b");
        }
    }
    network->setOutput(ShaderNetwork::Parameter(handle(0), "out"));
    return network;
}

// Seconds that ShaderNetworkAlgo::convert takes for all of `networks`, one after the other. The
// groups live until the last is made, as a caller's would; they are released after the clock
// stops, since that is the caller's business, and so is the allocator's tidying of what was
// freed. glibc leaves the small blocks of released groups in its fast bins and merges them at the
// next large allocation, or at once when a release frees a block of 64 KB or more: a 10^5-shader
// group holds such blocks, a 10^3-shader one need not, so the next conversion would pay for its
// predecessors' release on one side and not on the other. One large allocation after the release
// has the merging done there, off the clock, for both; it hands no memory back to the system
// beyond what the release itself does.
double conversionSeconds(const std::vector<ShaderNetworkPtr>& networks)
{
    std::vector<renderer::ShaderGroup*> groups;
    groups.reserve(networks.size());
    const Clock::time_point start = Clock::now();
    for (const ShaderNetworkPtr& network : networks)
    {
        groups.push_back(VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
    }
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(groups.data());
    for (renderer::ShaderGroup* group : groups)
    {
        group->release();
    }
    // Larger than glibc's per-thread cache serves, smaller than it maps on its own.
    void* const large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
    return seconds;
}

// The median of `values`.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

// Time per shader at state.range(0) shaders against the time per shader of the same shape at
// 10^3. Each iteration converts as many shaders each way, right after each other: the large
// network once, and 10^3-shader networks as many times as make up its size, the large one taking
// turns at going first and last. The ratio reported is the median of these pairs: a pair shares
// the machine's load of the moment, and the median drops the pairs that a burst of load split.
// Neither side picks its fastest run, so neither is favoured.
//
// The 10^3 side is taken two ways. For `vs_1e3` the small networks are distinct, each numbered
// as its share of the large one, and their groups live until the last is made: both sides read
// as much input and write as much output, so that the ratio shows what a network's size costs. For
// `vs_1e3_same_network` one small network is converted again and again, each group released before
// the next: it reads its input from caches that hold it and writes into memory just freed, which a
// 10^5-shader network, ten times the size of the last-level cache, cannot do; the distance between
// the two ratios is that of memory from cache.
void networkConversion(benchmark::State& state, ShaderNetworkPtr (*shape)(size_t, const Handles&))
{
    const size_t shaders = size_t(state.range(0));
    // The pieces have handles of their own, of the large network's lengths ("p" for "s"). Both
    // sides' handles are interned before either is built: interned texts live as long as the
    // process, and interned while a network is built they would lie between its blocks and stay
    // there after it is freed, so that whichever network came next would be built into the gaps
    // and read more slowly (by up to 40% here), and which side met them would decide the ratio.
    const Handles large{'s', 0};
    const Handles small{'p', 0};
    std::vector<Vorn::InternedString> interned;
    interned.reserve(2 * shaders);
    for (size_t i = 0; i < shaders; ++i)
    {
        interned.emplace_back(large(i));
        interned.emplace_back(small(i));
    }
    const std::vector<ShaderNetworkPtr> whole = {shape(shaders, large)};
    std::vector<ShaderNetworkPtr> pieces;
    for (size_t first = 0; first < shaders; first += 1000)
    {
        pieces.push_back(shape(1000, Handles{small.prefix, first}));
    }
    const std::vector<ShaderNetworkPtr> onePiece = {pieces.front()};
    const auto sameNetworkSeconds = [&]
    {
        double seconds = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i)
            seconds += conversionSeconds(onePiece);
        return seconds;
    };
    conversionSeconds(pieces); // warm up
    conversionSeconds(whole);
    std::vector<double> ratios;
    std::vector<double> sameNetworkRatios;
    double seconds = 0.0;
    double pieceSeconds = 0.0;
    bool largeFirst = true;
    for (auto _ : state)
    {
        double once = largeFirst ? conversionSeconds(whole) : 0.0;
        const double inPieces = conversionSeconds(pieces);
        const double sameNetwork = sameNetworkSeconds();
        if (!largeFirst)
            once = conversionSeconds(whole);
        largeFirst = !largeFirst;
        ratios.push_back(once / inPieces);
        sameNetworkRatios.push_back(once / sameNetwork);
        seconds += once;
        pieceSeconds += inPieces;
    }
    const double converted = double(shaders) * double(state.iterations());
    state.counters["us_per_shader"] = seconds / converted * 1e6;
    state.counters["us_per_shader_at_1e3"] = pieceSeconds / converted * 1e6;
    state.counters["vs_1e3"] = median(ratios);
    state.counters["vs_1e3_same_network"] = median(sameNetworkRatios);
}

// BM_ChainConversion/N and BM_LatticeConversion/N. Smaller networks take more pairs, since a
// pair of them is over in milliseconds and a moment's load decides it more easily; an odd count
// gives the median a middle pair.
const bool conversionBenchmarks = []
{
    const struct
    {
        const char* name;
        ShaderNetworkPtr (*shape)(size_t, const Handles&);
    } shapes[] = {{"BM_ChainConversion", &chain}, {"BM_LatticeConversion", &lattice}};
    const struct
    {
        int shaders;
        int pairs;
    } sizes[] = {{1000, 101}, {10000, 21}, {100000, 9}};
    for (const auto& shape : shapes)
    {
        for (const auto& size : sizes)
        {
            benchmark::RegisterBenchmark(shape.name, &networkConversion, shape.shape)
                ->Arg(size.shaders)
                ->Iterations(size.pairs)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

// --- parameter text ----------------------------------------------------------------------------

// A million floats of every magnitude a shader meets, and of every digit count.
std::vector<float> parameterFloats()
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::vector<float> values(1000000);
    for (float& value : values)
    {
        value = std::ldexp(mantissa(random), exponent(random));
    }
    return values;
}

// The text as a default-constructed stream writes it: the baseline.
std::string streamFloatArrayText(const std::vector<float>& values)
{
    std::ostringstream stream;
    stream << "float[] ";
    for (const float value : values)
    {
        stream << double(value) << ' ';
    }
    return stream.str();
}

void setRatio(benchmark::State& state, double seconds, double streamSeconds)
{
    state.counters["ns"] = seconds / double(state.iterations()) * 1e9;
    state.counters["stream_ns"] = streamSeconds * 1e9;
    state.counters["stream_over_this"] = streamSeconds * double(state.iterations()) / seconds;
}

// A float array parameter of 10^6 values, against a stream writing the same text and the same
// insertion into the array.
void BM_FloatArrayParameterText(benchmark::State& state)
{
    const std::vector<float> values = parameterFloats();
    const std::map<Vorn::InternedString, Vorn::DataPtr> parameters = {
        {"weights", new Vorn::FloatVectorData(values)}};
    if (VornAppleseed::ParameterAlgo::convertShaderParameters(parameters).get("weights") !=
        streamFloatArrayText(values))
    {
        state.SkipWithError("the text differs from the stream's");
        return;
    }
    const double streamSeconds = secondsPerCall(
        [&]
        {
            renderer::ParamArray params;
            params.strings().insert("weights", streamFloatArrayText(values).c_str());
            benchmark::DoNotOptimize(params);
        });

    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        renderer::ParamArray params =
            VornAppleseed::ParameterAlgo::convertShaderParameters(parameters);
        benchmark::DoNotOptimize(params);
        seconds += secondsSince(start);
    }
    setRatio(state, seconds, streamSeconds);
    state.counters["ns_per_value"] = state.counters["ns"] / double(values.size());
}
BENCHMARK(BM_FloatArrayParameterText)->Unit(benchmark::kMillisecond);

// Scalar texts, a thousand at a time so that the clock is read rarely: dataToString of a float
// against a stream writing the same float.
void BM_ScalarParameterText(benchmark::State& state)
{
    const std::vector<float> all = parameterFloats();
    const std::vector<float> values(all.begin(), all.begin() + 1000);
    std::vector<Vorn::DataPtr> data;
    for (const float value : values)
    {
        data.push_back(new Vorn::FloatData(value));
    }
    for (size_t i = 0; i < values.size(); ++i)
    {
        std::ostringstream stream;
        stream << double(values[i]);
        if (VornAppleseed::ParameterAlgo::dataToString(data[i].get()) != stream.str())
        {
            state.SkipWithError("the text differs from the stream's");
            return;
        }
    }
    const double streamSeconds = secondsPerCall(
        [&]
        {
            for (const float value : values)
            {
                std::ostringstream stream;
                stream << double(value);
                benchmark::DoNotOptimize(stream.str());
            }
        });

    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (const Vorn::DataPtr& value : data)
        {
            benchmark::DoNotOptimize(VornAppleseed::ParameterAlgo::dataToString(value.get()));
        }
        seconds += secondsSince(start);
    }
    setRatio(state, seconds / 1000.0, streamSeconds / 1000.0);
}
BENCHMARK(BM_ScalarParameterText)->Unit(benchmark::kMicrosecond);

// One scalar OSL parameter as a shader network converts it, array and insertion included,
// against the stream's text with the same insertion.
void BM_ScalarShaderParameter(benchmark::State& state)
{
    const float value = 0.318309873f;
    const std::map<Vorn::InternedString, Vorn::DataPtr> parameters = {
        {"amount", new Vorn::FloatData(value)}};
    const double streamSeconds = secondsPerCall(
        [&]
        {
            for (int i = 0; i < 1000; ++i)
            {
                renderer::ParamArray params;
                std::ostringstream stream;
                stream << "float " << double(value);
                params.strings().insert("amount", stream.str().c_str());
                benchmark::DoNotOptimize(params);
            }
        });

    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 1000; ++i)
        {
            renderer::ParamArray params =
                VornAppleseed::ParameterAlgo::convertShaderParameters(parameters);
            benchmark::DoNotOptimize(params);
        }
        seconds += secondsSince(start);
    }
    setRatio(state, seconds / 1000.0, streamSeconds / 1000.0);
}
BENCHMARK(BM_ScalarShaderParameter)->Unit(benchmark::kMicrosecond);

// --- colour entities ---------------------------------------------------------------------------

const int ColourCount = 1000;

// 10^3 colours under one base name ("paint", "paint_2", ... "paint_1000": the k-th probes k
// names), against creating and inserting them under those names, known in advance.
void BM_ColourEntitiesUnderOneName(benchmark::State& state)
{
    const Imath::Color3f colour(1.0f, 0.5f, 0.25f);
    std::vector<std::string> names = {"paint"};
    for (int i = 2; i <= ColourCount; ++i)
    {
        names.push_back("paint_" + std::to_string(i));
    }
    const float rgb[3] = {colour.x, colour.y, colour.z};
    const double baselineSeconds = secondsPerCall(
        [&]
        {
            renderer::ColorContainer colours;
            renderer::ParamArray params;
            params.insert("color_space", "linear_rgb");
            for (const std::string& name : names)
            {
                colours.insert(renderer::ColorEntityFactory::create(
                    name.c_str(), params, renderer::ColorValueArray(3, rgb)));
            }
            benchmark::DoNotOptimize(colours.size());
        });

    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        renderer::ColorContainer colours;
        for (int i = 0; i < ColourCount; ++i)
        {
            benchmark::DoNotOptimize(
                VornAppleseed::ColorAlgo::createColorEntity(colours, colour, "paint"));
        }
        seconds += secondsSince(start);
    }
    state.counters["us_per_entity"] = seconds / double(state.iterations()) / ColourCount * 1e6;
    state.counters["vs_known_names"] = seconds / double(state.iterations()) / baselineSeconds;
}
BENCHMARK(BM_ColourEntitiesUnderOneName)->Unit(benchmark::kMillisecond);

} // namespace
