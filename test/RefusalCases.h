#ifndef VORNAPPLESEED_TEST_REFUSAL_CASES_H
#define VORNAPPLESEED_TEST_REFUSAL_CASES_H

// Refusals that both a module's own table and the table of every bad input (BadInputTest.cpp)
// run, each row written once here with its exact text: the module's test checks what that module
// promises of the refusal, the bad-input test that the refusal leaves nothing behind. (The mesh
// and object entries' rows are MeshRefusalCases.h; the sample times that both motion entry points
// refuse are SampleTimeCases.h.)

#include "CaseName.h"
#include "ShaderNetworkTestUtils.h"

#include "VornScene/ShaderNetwork.h"

#include "Vorn/Data.h"
#include "Vorn/InternedString.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathVec.h>

#include <map>
#include <string>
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

} // namespace RefusalCases

#endif // VORNAPPLESEED_TEST_REFUSAL_CASES_H
