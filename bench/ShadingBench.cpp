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

std::string handle(size_t i)
{
    return "s" + std::to_string(i);
}

void connect(ShaderNetwork& network, size_t source, size_t destination, const std::string& input)
{
    network.addConnection(
        ShaderNetwork::Connection(ShaderNetwork::Parameter(handle(source), "out"),
                                  ShaderNetwork::Parameter(handle(destination), input)));
}

// s0 <- s1 <- s2 ... : the deepest walk, one shader per level.
ShaderNetworkPtr chain(size_t shaders)
{
    ShaderNetworkPtr network = new ShaderNetwork();
    for (size_t i = 0; i < shaders; ++i)
    {
        network->addShader(handle(i), patternShader());
    }
    for (size_t i = 1; i < shaders; ++i)
    {
        connect(*network, i, i - 1, "in");
    }
    network->setOutput(ShaderNetwork::Parameter(handle(0), "out"));
    return network;
}

// Layers of ten shaders, each fed by two of the layer below (its own column and the next), the
// output s0 fed by the whole top layer: shared inputs everywhere, depth a tenth of the size.
ShaderNetworkPtr lattice(size_t shaders)
{
    const size_t width = 10;
    ShaderNetworkPtr network = new ShaderNetwork();
    for (size_t i = 0; i < shaders; ++i)
    {
        network->addShader(handle(i), patternShader());
    }
    for (size_t column = 0; column < width && 1 + column < shaders; ++column)
    {
        connect(*network, 1 + column, 0, "in" + std::to_string(column));
    }
    for (size_t i = 1; i + width < shaders; ++i)
    {
        const size_t column = (i - 1) % width;
        const size_t neighbour = i - column + width + (column + 1) % width;
        connect(*network, i + width, i, "a");
        if (neighbour < shaders)
        {
            connect(*network, neighbour, i, "b");
        }
    }
    network->setOutput(ShaderNetwork::Parameter(handle(0), "out"));
    return network;
}

// Seconds that ShaderNetworkAlgo::convert takes; the group is released after the clock stops,
// since that is the caller's business, and so is the allocator's tidying of what it freed. glibc
// leaves the small blocks of a released group in its fast bins and merges them at the next
// large allocation, or at once when the release frees a block of 64 KB or more: a 10^5-shader
// group holds such blocks, a 10^3-shader one need not, so the next small conversion would pay for
// its predecessor's release and the large one would not. One large allocation after the release
// has the merging done there, off the clock, for both; it hands no memory back to the system
// beyond what the release itself does.
double conversionSeconds(const ShaderNetwork& network)
{
    double seconds;
    {
        const Clock::time_point start = Clock::now();
        foundation::auto_release_ptr<renderer::ShaderGroup> group(
            VornAppleseed::ShaderNetworkAlgo::convert(&network));
        seconds = secondsSince(start);
        benchmark::DoNotOptimize(group.get());
    }
    // Larger than glibc's per-thread cache serves, smaller than it maps on its own.
    void* const large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
    return seconds;
}

// Time per shader at state.range(0) shaders against the time per shader of the same shape at
// 10^3. Each iteration converts as many shaders both ways, right after each other: the large
// network once and the small one state.range(0) / 10^3 times, taking turns at going first. The
// ratio reported is the median of these pairs: a pair shares the machine's load of the moment,
// and the median drops the pairs that a burst of load split. Neither side picks its fastest run,
// so neither is favoured.
void networkConversion(benchmark::State& state, ShaderNetworkPtr (*shape)(size_t))
{
    const size_t shaders = size_t(state.range(0));
    const ShaderNetworkPtr small = shape(1000);
    const ShaderNetworkPtr network = shape(shaders);
    conversionSeconds(*small); // warm up
    std::vector<double> ratios;
    double seconds = 0.0;
    double smallSeconds = 0.0;
    bool largeFirst = true;
    for (auto _ : state)
    {
        double once = largeFirst ? conversionSeconds(*network) : 0.0;
        double pieces = 0.0;
        for (size_t converted = 0; converted < shaders; converted += 1000)
            pieces += conversionSeconds(*small);
        if (!largeFirst)
            once = conversionSeconds(*network);
        largeFirst = !largeFirst;
        ratios.push_back(once / pieces);
        seconds += once;
        smallSeconds += pieces;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t half = ratios.size() / 2;
    const double median =
        ratios.size() % 2 ? ratios[half] : 0.5 * (ratios[half - 1] + ratios[half]);
    const double converted = double(shaders) * double(state.iterations());
    state.counters["us_per_shader"] = seconds / converted * 1e6;
    state.counters["us_per_shader_at_1e3"] = smallSeconds / converted * 1e6;
    state.counters["vs_1e3"] = median;
}

void BM_ChainConversion(benchmark::State& state)
{
    networkConversion(state, &chain);
}
BENCHMARK(BM_ChainConversion)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_LatticeConversion(benchmark::State& state)
{
    networkConversion(state, &lattice);
}
BENCHMARK(BM_LatticeConversion)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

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
