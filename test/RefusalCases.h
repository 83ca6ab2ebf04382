#ifndef VORNAPPLESEED_TEST_REFUSAL_CASES_H
#define VORNAPPLESEED_TEST_REFUSAL_CASES_H

// Refusals that both a module's own table and the table of every bad input (BadInputTest.cpp)
// run, each row written once here with its exact text: the module's test checks what that module
// promises of the refusal, the bad-input test that the refusal leaves nothing behind. (The mesh
// and object entries' rows are MeshRefusalCases.h; the sample times that both motion entry points
// refuse are SampleTimeCases.h.)

#include "CaseName.h"
#include "ModelInputCases.h"
#include "ModelInputTestUtils.h"
#include "ShaderNetworkTestUtils.h"

#include "VornScene/ShaderNetwork.h"

#include "Vorn/Data.h"
#include "Vorn/InternedString.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace RefusalCases
{

using TestUtils::operator<<;

// --- Shader networks: ShaderNetworkAlgo::convert ------------------------------------------------

struct NetworkRefusal
{
    const char* name;
    // Null for a null network.
    VornScene::ShaderNetworkPtr network;
    std::string message;
};

inline std::vector<NetworkRefusal> networkRefusals()
{
    using namespace std::string_literals;
    using ShaderNetworkTestUtils::makeNetwork;
    return {
        {"NullNetwork", nullptr, "Shader network is null."},
        {"NoOutput", makeNetwork({"surface", "mix"}, {"mix.out->surface.Cs.r"}, ""),
         "Shader network has no output."},
        {"OutputNamesNoShader", makeNetwork({"surface"}, {}, "missing.out"),
         "Shader network output names unknown shader \"missing\"."},
        {"ConnectionFromNoShader",
         makeNetwork({"surface"}, {"ghost.out->surface.Cs"}, "surface.out"),
         "Shader network connection \"ghost.out\" -> \"surface.Cs\" comes from unknown shader "
         "\"ghost\"."},
        {"NulInTheOutputsHandle", makeNetwork({"a", "a\0b"s}, {}, "a\0b.out"s),
         "Shader handle \"a\\0b\" contains a NUL character."},
    };
}

// --- Parameter maps: ParameterAlgo::convertParams and convertShaderParameters, each refusing the
// whole map --------------------------------------------------------------------------------------

struct MapRefusal
{
    const char* name;
    std::map<Vorn::InternedString, Vorn::DataPtr> parameters;
    const char* thrown;
};

// appleseed keeps C strings: unchecked, "_\0x" would be written as "_", onto the entry "_".
inline std::vector<MapRefusal> mapRefusals()
{
    using namespace std::string_literals;
    return {
        {"NamesEqualUpToANul",
         {{"_", new Vorn::IntData(1)}, {"_\0x"s, new Vorn::IntData(2)}},
         "Parameter name \"_\\0x\" contains a NUL character."},
        // Checked whatever the entry holds, so a map is refused or taken as a whole.
        {"NulInTheNameOfANullEntry",
         {{"a", new Vorn::IntData(1)}, {"b\0"s, nullptr}},
         "Parameter name \"b\\0\" contains a NUL character."},
        {"NulInTheNameOfAnUnsupportedEntry",
         {{"\0"s, new Vorn::V2iData(Imath::V2i(1, 2))}},
         "Parameter name \"\\0\" contains a NUL character."},
        {"NulInAStringValue",
         {{"a", new Vorn::IntData(1)}, {"label", new Vorn::StringData("a\0b"s)}},
         "Parameter \"label\" string value \"a\\0b\" contains a NUL character."},
    };
}

// --- Unique names: EntityAlgo::insertEntityWithUniqueName, into a container holding "a" ----------

struct NameRefusal
{
    const char* name;
    std::string base;
    // The entity passed is null, not a new one.
    bool nullEntity;
    const char* message;
};

// appleseed looks names up as C strings, so "a\0b" would be looked up as "a" (and probed without
// end once "a" is taken) and stored as "a". Such names are refused before any lookup.
inline std::vector<NameRefusal> nameRefusals()
{
    using namespace std::string_literals;
    return {
        {"NulInsideThePartBeforeItTaken", "a\0b"s, false,
         "Entity name \"a\\0b\" contains a NUL character."},
        {"NulAtTheEnd", "a\0"s, false, "Entity name \"a\\0\" contains a NUL character."},
        {"NulAlone", "\0"s, false, "Entity name \"\\0\" contains a NUL character."},
        {"TwoNuls", "\0x\0"s, false, "Entity name \"\\0x\\0\" contains a NUL character."},
        {"NullEntity", "wood", true, "Entity is null."},
    };
}

// --- Camera projections: CameraAlgo::convert
// ------------------------------------------------------

// Every projection but "perspective" and "orthographic", exactly so written, is refused with this.
inline const char* const UnknownProjection = "Unknown camera projection";

struct ProjectionRefusal
{
    const char* name;
    const char* projection;
};

inline const ProjectionRefusal ProjectionRefusals[] = {
    {"CapitalisedPerspective", "Perspective"},
    {"Empty", ""},
    {"Fisheye", "fisheye"},
    {"OrthographicWithTrailingSpace", "orthographic "},
};

// --- Lights and environments: LightAlgo::convert and EnvironmentAlgo::convert --------------------

// Refused before anything is made or warned, so with no trace in the colours or the scene.
struct ModelRefusal
{
    const char* name;
    ModelInputCases::Family family;
    // Null for a null shader.
    VornScene::ShaderPtr shader;
    std::string entityName;
    std::string message;
};

inline const char* const LightModels =
    "directional_light, max_omni_light, max_spot_light, point_light, "
    "spot_light, sun_light.";
inline const char* const EnvironmentModels =
    "constant_environment_edf, constant_hemisphere_environment_edf, gradient_environment_edf, "
    "hosek_environment_edf, latlong_map_environment_edf, mirrorball_map_environment_edf, "
    "osl_environment_edf, preetham_environment_edf.";

inline std::vector<ModelRefusal> modelRefusals()
{
    using namespace std::string_literals;
    using ModelInputTestUtils::makeShader;
    const ModelInputCases::Family light = ModelInputCases::Family::Light;
    const ModelInputCases::Family edf = ModelInputCases::Family::EnvironmentEDF;
    // Refusals come before any warning: this parameter would give one.
    const std::pair<std::string, Vorn::DataPtr> unknown("radius", new Vorn::FloatData(1.0f));
    const std::string notALight = "\" is not a light: its type must be \"light\" or end in "
                                  "\":light\".";
    const std::string notAnEnvironment = "\" is not an environment: its type must be "
                                         "\"environment\" or end in \":environment\".";
    return {
        {"NullLight", light, nullptr, "key", "Light is null."},
        {"NullEnvironment", edf, nullptr, "sky", "Environment is null."},
        {"SurfaceShaderAsLight", light, makeShader("point_light", "surface", {unknown}), "key",
         "Shader \"point_light\" of type \"surface" + notALight},
        {"TypeEndingInLightWithoutColon", light, makeShader("point_light", "spotlight"), "key",
         "Shader \"point_light\" of type \"spotlight" + notALight},
        {"TypeWithLightInside", light, makeShader("point_light", "osl:light:shader"), "key",
         "Shader \"point_light\" of type \"osl:light:shader" + notALight},
        {"EnvironmentAsLight", light, makeShader("point_light", "environment"), "key",
         "Shader \"point_light\" of type \"environment" + notALight},
        {"LightAsEnvironment", edf, makeShader("hosek_environment_edf", "ai:light"), "sky",
         "Shader \"hosek_environment_edf\" of type \"ai:light" + notAnEnvironment},
        {"NulInTheType", light, makeShader("point_light", "li\0ght"s), "key",
         "Shader \"point_light\" of type \"li\\0ght" + notALight},
        {"UnknownLightModel", light, makeShader("area_light", "light", {unknown}), "key",
         "Light model \"area_light\" is not one of appleseed's: "s + LightModels},
        {"CapitalisedLightModel", light, makeShader("Point_Light", "light"), "key",
         "Light model \"Point_Light\" is not one of appleseed's: "s + LightModels},
        {"EnvironmentModelAsLight", light, makeShader("hosek_environment_edf", "light"), "key",
         "Light model \"hosek_environment_edf\" is not one of appleseed's: "s + LightModels},
        {"NulInTheModel", light, makeShader("point_light\0"s, "light"), "key",
         "Light model \"point_light\\0\" is not one of appleseed's: "s + LightModels},
        {"LaterSkyModel", edf, makeShader("physical_sky_environment_edf", "environment"), "sky",
         "Environment model \"physical_sky_environment_edf\" is not one of appleseed's: "s +
             EnvironmentModels},
        {"EmptyEnvironmentModel", edf, makeShader("", "as:environment"), "sky",
         "Environment model \"\" is not one of appleseed's: "s + EnvironmentModels},
        {"NulInTheLightName", light, makeShader("point_light", "light", {unknown}), "k\0ey"s,
         "Light name \"k\\0ey\" contains a NUL character."},
        {"NulInTheEnvironmentName", edf, makeShader("hosek_environment_edf", "environment"), "\0"s,
         "Environment name \"\\0\" contains a NUL character."},
        {"NulInAnEntityName", light,
         makeShader("sun_light", "light",
                    {unknown, {"environment_edf", new Vorn::StringData("sk\0y"s)}}),
         "key", "Parameter \"environment_edf\" string value \"sk\\0y\" contains a NUL character."},
        {"NulInAnImageFileName", edf,
         makeShader("latlong_map_environment_edf", "environment",
                    {{"radiance", new Vorn::StringData("sky\0.exr"s)},
                     {"radiance_multiplier", new Vorn::Color3fData(Imath::Color3f(1, 0, 0))}}),
         "sky", "Parameter \"radiance\" string value \"sky\\0.exr\" contains a NUL character."},
        {"NulInAColourEntityName", edf,
         makeShader("gradient_environment_edf", "environment",
                    {{"horizon_radiance", new Vorn::Color3fData(Imath::Color3f(1, 0, 0))},
                     {"zenith_radiance", new Vorn::StringData("blue\0"s)}}),
         "sky", "Parameter \"zenith_radiance\" string value \"blue\\0\" contains a NUL character."},
    };
}

} // namespace RefusalCases

#endif // VORNAPPLESEED_TEST_REFUSAL_CASES_H
