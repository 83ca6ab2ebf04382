/*
 * Builds tables that pair bad or unusual input with the messages and counts expected of it. The
 * rows hold functions instead of objects: a refusal row makes its own samples when a test calls
 * it, while a warning row changes a mesh that the test passes in, which must be the one named
 * above its table. The small builders start from a well-formed mesh of MeshTestUtils and spoil one
 * thing, so the expected text can have one cause; where a row spoils two, it fixes which check
 * comes first. The closures capture by value and stay usable after the function that built the
 * table has returned.
 */
#ifndef VORNAPPLESEED_TEST_MESH_REFUSAL_CASES_H
#define VORNAPPLESEED_TEST_MESH_REFUSAL_CASES_H

// The mesh section of the shared refusal rows (see RefusalCases.h): what the mesh and object
// entries refuse, and the optional variables they leave out or clean with a warning, each row
// written once here with its exact text. The module's tables (MeshAlgoTest.cpp,
// MeshVariablesTest.cpp, MeshKeysTest.cpp, ObjectAlgoTest.cpp) check what the module promises of
// each row, the bad-input table (BadInputTest.cpp) that it leaves nothing behind.

#include "MeshTestUtils.h"

#include "VornScene/Camera.h"
#include "VornScene/MeshPrimitive.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathVec.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace RefusalCases
{

// --- Objects that are not meshes --------------------------------------------------------------

// What MeshAlgo's entries refuse an object that is not a mesh with, and what ObjectAlgo's entry
// for one object does. Both read oddly side by side, but callers and log filters match them as
// they stand.
inline const char* const UnsupportedPrimitive = "Unsupported primitive";
// Contains the whole of the text above after its prefix, so a search for the shorter text also
// finds this one; only an exact comparison tells the two entries apart.
inline const char* const UnsupportedByTheObjectEntry = "AppleseedRenderer: Unsupported primitive";

// A row has no expected text, because the same object is refused with either of the two texts
// above, depending on the entry that gets it.
struct ObjectCase
{
    // Points at a string literal, so rows can be copied freely and the name outlives the table.
    const char* name;
    // Can be called for each row: in the null row it is the returned pointer that is empty, not
    // the function.
    std::function<Vorn::ObjectPtr()> object;
};

// Objects that no entry converts: null, data, and a toolkit object that is not a primitive.
inline std::vector<ObjectCase> notMeshes()
{
    return {
        {"Null", [] { return Vorn::ObjectPtr(); }},
        {"Data", [] { return Vorn::ObjectPtr(new Vorn::FloatData(1)); }},
        {"Camera", [] { return Vorn::ObjectPtr(new VornScene::Camera()); }},
    };
}

// --- Meshes: MeshAlgo::convert and ObjectAlgo::convert of one object ----------------------------

struct MeshRefusal
{
    const char* name;
    // Makes a new mesh on each call, so what one test does to the mesh itself does not reach the
    // next.
    std::function<Vorn::ObjectPtr()> object;
    // The complete text, held as a string because rows fill it from literals as well as from the
    // shared NoVertexP and IndexedP.
    std::string message;
};

// Meshes without a usable "P", refused by both entries with the same text before anything is made.
inline std::vector<MeshRefusal> meshRefusals()
{
    using MeshTestUtils::IndexedP;
    using MeshTestUtils::ints;
    using MeshTestUtils::NoVertexP;
    using MeshTestUtils::points;
    using MeshTestUtils::v3fs;
    using VornScene::MeshPrimitive;
    using VornScene::PrimitiveVariable;
    // Turns a change to a mesh into a function that makes the changed mesh. Each call starts from
    // a new twoTriangles(), whose "P" is valid (four V3f values, Vertex, no indices), so whatever
    // is then refused comes from the change alone.
    const auto withP = [](std::function<void(MeshPrimitive*)> setP)
    {
        return [=]() -> Vorn::ObjectPtr
        {
            const VornScene::MeshPrimitivePtr mesh = MeshTestUtils::twoTriangles();
            setP(mesh.get());
            return mesh;
        };
    };
    // Gives a change that replaces "P" as a whole. The data and the indices are made once, when
    // the table is built, and the closure keeps them: two meshes made from the same row are handed
    // the same pointers, so a test must not edit the values in place. Without the last argument
    // the variable has no indices.
    const auto setP = [](PrimitiveVariable::Interpolation interpolation, Vorn::DataPtr data,
                         Vorn::IntVectorDataPtr indices = nullptr)
    {
        return [=](MeshPrimitive* mesh)
        { MeshTestUtils::setVariable(mesh, "P", interpolation, data, indices); };
    };
    // twoTriangles() has 4 vertices, 6 corners and 2 faces, so the face-varying, varying and
    // uniform rows have the right count for their interpolation and fail by the interpolation
    // alone. The indices 0, 1, 2, 3 would change nothing, yet "P" is refused for having them; with
    // Varying as well, the interpolation is reported first. The single float is reported for its
    // type, not its count. With 3 points the valid ids are 0 to 2, and the last of 0, 1, 2, 0, 2,
    // 3 is the one named.
    return {
        {"NoP", withP([](MeshPrimitive* mesh) { mesh->variables.erase("P"); }), NoVertexP},
        {"PFaceVarying", withP(setP(PrimitiveVariable::FaceVarying, v3fs(points(6)))), NoVertexP},
        {"PVarying", withP(setP(PrimitiveVariable::Varying, v3fs(points(4)))), NoVertexP},
        {"PUniform", withP(setP(PrimitiveVariable::Uniform, v3fs(points(2)))), NoVertexP},
        {"PAsFloatData", withP(setP(PrimitiveVariable::Vertex, new Vorn::FloatVectorData({1}))),
         NoVertexP},
        {"PIndexed", withP(setP(PrimitiveVariable::Vertex, v3fs(points(4)), ints({0, 1, 2, 3}))),
         IndexedP},
        {"PIndexedOfAnotherInterpolation",
         withP(setP(PrimitiveVariable::Varying, v3fs(points(4)), ints({0, 1, 2, 3}))), NoVertexP},
        {"VertexIdsBeyondP", withP(setP(PrimitiveVariable::Vertex, v3fs(points(3)))),
         "MeshPrimitive vertex id 3 is out of range: \"P\" primitive variable has 3 values."},
        // The largest id is named as given, not as a wrapped or widened value.
        {"LargestVertexIdBeyondP",
         [] {
             // One triangle whose first two ids are valid for three points, so only the third can
             // be named. INT_MAX is the edge case because adding one to it, as in working out how
             // many points the ids need, would overflow an int.
             return Vorn::ObjectPtr(MeshTestUtils::makeMesh({3}, {0, 1, INT_MAX}, points(3)));
         },
         "MeshPrimitive vertex id 2147483647 is out of range: \"P\" primitive variable has 3 "
         "values."},
    };
}

// --- Optional variables: left out, or cleaned, after a warning ---------------------------------

struct VariableWarning
{
    const char* name;
    // Sets the variables up on the table's mesh.
    std::function<void(VornScene::MeshPrimitive*)> setUp;
    // In the order they are expected. An empty list means the conversion stays silent, either
    // because the data is good or because it is not read; the counts below tell which, for example
    // 12 normals kept against 0 texture coordinates.
    std::vector<std::string> warnings;
    // What the mesh object keeps: texture coordinates, normals, tangents.
    size_t texCoords, normals, tangents;
};

namespace Detail
{

using SetUp = std::function<void(VornScene::MeshPrimitive*)>;

// Sets `count` equal texture coordinates, since these rows turn on how many values and indices
// there are and not on what the values say. Without indices the number of values has to cover the
// vertices or corners; with them, the number of indices has to, and each index that is read must
// lie from 0 to count - 1. The values are made anew on each run, but the index data is the one
// object captured here.
inline SetUp uvOf(VornScene::PrimitiveVariable::Interpolation interpolation, size_t count,
                  Vorn::IntVectorDataPtr indices = nullptr)
{
    return [=](VornScene::MeshPrimitive* mesh)
    {
        MeshTestUtils::setVariable(
            mesh, "uv", interpolation,
            MeshTestUtils::v2fs(std::vector<Imath::V2f>(count, Imath::V2f(0.5f))), indices);
    };
}

// The closure keeps `name` as a bare pointer, so it must be a literal or otherwise outlive the
// row. The vector is copied into new data on each run, so meshes set up by the same row do not
// share values.
inline SetUp valuesOf(const char* name, VornScene::PrimitiveVariable::Interpolation interpolation,
                      std::vector<Imath::V3f> values)
{
    return [=](VornScene::MeshPrimitive* mesh)
    { MeshTestUtils::setVariable(mesh, name, interpolation, MeshTestUtils::v3fs(values)); };
}

// The direction is finite and already of unit length, so the clean-up of directions has nothing to
// report and a row sees only the warning about its count or interpolation.
inline SetUp directionsOf(const char* name,
                          VornScene::PrimitiveVariable::Interpolation interpolation, size_t count)
{
    return valuesOf(name, interpolation, std::vector<Imath::V3f>(count, Imath::V3f(0, 0, 1)));
}

// Four floats match the four vertices of twoTriangles(), so as Vertex data only the type is wrong.
// With other interpolations the count or the interpolation is wrong too, and the rows that do this
// expect the type warning alone.
inline SetUp floatsOf(const char* name, VornScene::PrimitiveVariable::Interpolation interpolation)
{
    return [=](VornScene::MeshPrimitive* mesh) {
        MeshTestUtils::setVariable(mesh, name, interpolation,
                                   new Vorn::FloatVectorData({1, 2, 3, 4}));
    };
}

// Runs a, then b. Calls nest to set three variables, as in AllThreeInOrder. If both set the same
// name, b wins, because setVariable() overwrites the entry.
inline SetUp both(SetUp a, SetUp b)
{
    return [=](VornScene::MeshPrimitive* mesh)
    {
        a(mesh);
        b(mesh);
    };
}

// A class derived from the type of texture coordinates: "uv" of any other type is not ours.
class DerivedV2fVectorData : public Vorn::V2fVectorData
{
public:
    VORN_DECLARE_OBJECT(DerivedV2fVectorData, Vorn::V2fVectorData, 990003);

    explicit DerivedV2fVectorData(const std::vector<Imath::V2f>& values)
        : Vorn::V2fVectorData(values)
    {
    }

protected:
    // Protected, so an object of this class cannot be a local variable or be deleted from outside;
    // it is held through a pointer such as the DataPtr that setVariable() takes.
    ~DerivedV2fVectorData() override = default;

    // Keeps the derived type in a copy. A copy made as a plain V2fVectorData would have the very
    // type that is read as texture coordinates, and the row for this class would then test
    // nothing.
    Vorn::ObjectPtr doCopy() const override { return new DerivedV2fVectorData(*this); }
};

// The whole log line, prefix included, since meshWarning() adds it. Both the triangle and the quad
// table expect this text, so a change of wording is made here once.
inline std::string uvInterpolation()
{
    return MeshTestUtils::meshWarning(
        "Variable \"uv\" has unsupported interpolation type - not generating uvs.");
}

inline std::string normalsInterpolation()
{
    return MeshTestUtils::meshWarning(
        "Variable \"N\" has unsupported interpolation type - not generating normals.");
}

// Tangents get this for face-varying data too, which normals may have: the row that sets both with
// 6 values expects 6 normals, no tangents and this one line. Varying tangents pass this check, as
// the row with 3 of them is warned about its count instead.
inline std::string tangentsInterpolation()
{
    return MeshTestUtils::meshWarning(
        "Variable \"uTangent\" has unsupported interpolation type - not generating tangents.");
}

// Unlike the interpolation texts, this one names the type found and the type expected, and does
// not end by saying what is left out.
inline std::string floatNormals()
{
    return MeshTestUtils::meshWarning(
        "Variable \"N\" has unsupported type \"FloatVectorData\" (expected V3fVectorData).");
}

} // namespace Detail

// On twoTriangles(): 4 vertices, 6 corners.
inline std::vector<VariableWarning> triangleVariableWarnings()
{
    using namespace Detail;
    using MeshTestUtils::ints;
    using MeshTestUtils::meshWarning;
    using MeshTestUtils::points;
    using VornScene::PrimitiveVariable;
    // The three numbers that end a row count the texture coordinates, normals and tangents kept.
    // Type is checked before interpolation, and the count after both. Vertex data needs 4 entries
    // and face-varying data 6. In UVIndexBeyondValues the six indices are enough, but position 5,
    // counted from 0, holds 3 where the 3 values allow 0 to 2. A seventh index of 99 lies past the
    // last corner and is not looked at, so that row keeps its 3 values without a warning.
    return {
        {"UVUniform", uvOf(PrimitiveVariable::Uniform, 2), {uvInterpolation()}, 0, 0, 0},
        {"UVConstant", uvOf(PrimitiveVariable::Constant, 1), {uvInterpolation()}, 0, 0, 0},
        {"NormalsOfFloatType", floatsOf("N", PrimitiveVariable::Vertex), {floatNormals()}, 0, 0, 0},
        {"NormalsWrongInTypeAndInterpolationGetTheTypeWarning",
         floatsOf("N", PrimitiveVariable::Uniform),
         {floatNormals()},
         0,
         0,
         0},
        {"NormalsUniform",
         directionsOf("N", PrimitiveVariable::Uniform, 2),
         {normalsInterpolation()},
         0,
         0,
         0},
        {"TangentsOfFloatType",
         floatsOf("uTangent", PrimitiveVariable::Vertex),
         {meshWarning("Variable \"uTangent\" has unsupported type \"FloatVectorData\" (expected "
                      "V3fVectorData).")},
         0,
         0,
         0},
        {"TangentsFaceVaryingRefusedWhileNormalsAccepted",
         both(directionsOf("N", PrimitiveVariable::FaceVarying, 6),
              directionsOf("uTangent", PrimitiveVariable::FaceVarying, 6)),
         {tangentsInterpolation()},
         0,
         6,
         0},
        {"AllThreeInOrder",
         both(uvOf(PrimitiveVariable::Uniform, 2),
              both(directionsOf("N", PrimitiveVariable::Uniform, 2),
                   directionsOf("uTangent", PrimitiveVariable::Uniform, 2))),
         {uvInterpolation(), normalsInterpolation(), tangentsInterpolation()},
         0,
         0,
         0},
        // Data the triangles would read beyond its end: left out like any other unusable data.
        {"UVFaceVaryingTooFewValues",
         uvOf(PrimitiveVariable::FaceVarying, 5),
         {meshWarning("Variable \"uv\" has 5 values where 6 are needed - not generating uvs.")},
         0,
         0,
         0},
        {"UVVertexTooFewValues",
         uvOf(PrimitiveVariable::Vertex, 3),
         {meshWarning("Variable \"uv\" has 3 values where 4 are needed - not generating uvs.")},
         0,
         0,
         0},
        {"UVIndexBeyondValues",
         uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1, 3})),
         {meshWarning("Variable \"uv\" has index 3 at position 5 outside its 3 values - not "
                      "generating uvs.")},
         0,
         0,
         0},
        {"UVNegativeIndex",
         uvOf(PrimitiveVariable::Vertex, 3, ints({0, -1, 2, 2})),
         {meshWarning("Variable \"uv\" has index -1 at position 1 outside its 3 values - not "
                      "generating uvs.")},
         0,
         0,
         0},
        {"UVFaceVaryingNegativeIndex",
         uvOf(PrimitiveVariable::FaceVarying, 2, ints({0, 1, -1, 1, 1, 0})),
         {meshWarning("Variable \"uv\" has index -1 at position 2 outside its 2 values - not "
                      "generating uvs.")},
         0,
         0,
         0},
        {"UVFaceVaryingIndicesTooShort",
         uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1})),
         {meshWarning("Variable \"uv\" has 5 indices where 6 are needed - not generating uvs.")},
         0,
         0,
         0},
        {"UVVertexIndicesTooShort",
         uvOf(PrimitiveVariable::Vertex, 3, ints({0, 1, 2})),
         {meshWarning("Variable \"uv\" has 3 indices where 4 are needed - not generating uvs.")},
         0,
         0,
         0},
        {"UVOfADerivedTypeIsNotRead",
         [](VornScene::MeshPrimitive* mesh)
         {
             // Four Vertex values would fit the four vertices, so the type is the only thing that
             // differs. No warning is expected here, whereas "N" or "uTangent" of a wrong type
             // gets one.
             MeshTestUtils::setVariable(
                 mesh, "uv", PrimitiveVariable::Vertex,
                 new DerivedV2fVectorData(std::vector<Imath::V2f>(4, Imath::V2f(0.5f))));
         },
         {},
         0,
         0,
         0},
        {"UVIndicesBeyondTheCornersAreNotRead",
         uvOf(PrimitiveVariable::FaceVarying, 3, ints({0, 1, 2, 2, 1, 0, 99})),
         {},
         3,
         0,
         0},
        {"NormalsFaceVaryingTooFewValues",
         directionsOf("N", PrimitiveVariable::FaceVarying, 4),
         {meshWarning("Variable \"N\" has 4 values where 6 are needed - not generating normals.")},
         0,
         0,
         0},
        {"NormalsVertexTooFewValues",
         directionsOf("N", PrimitiveVariable::Vertex, 3),
         {meshWarning("Variable \"N\" has 3 values where 4 are needed - not generating normals.")},
         0,
         0,
         0},
        {"TangentsTooFewValues",
         directionsOf("uTangent", PrimitiveVariable::Varying, 3),
         {meshWarning(
             "Variable \"uTangent\" has 3 values where 4 are needed - not generating tangents.")},
         0,
         0,
         0},
        {"TangentsVertexTooFewValues",
         directionsOf("uTangent", PrimitiveVariable::Vertex, 2),
         {meshWarning(
             "Variable \"uTangent\" has 2 values where 4 are needed - not generating tangents.")},
         0,
         0,
         0},
        {"IndexedFaceVaryingNormalsReadRaw",
         [](VornScene::MeshPrimitive* mesh)
         {
             // The six indices are valid and would expand the 3 values to the 6 needed, but
             // normals are counted as stored: 3 against 6. "uv" with these same first six indices
             // is accepted and keeps its 3 values.
             MeshTestUtils::setVariable(mesh, "N", PrimitiveVariable::FaceVarying,
                                        MeshTestUtils::v3fs(points(3)), ints({0, 1, 2, 2, 1, 0}));
         },
         {meshWarning("Variable \"N\" has 3 values where 6 are needed - not generating normals.")},
         0,
         0,
         0},
    };
}

// On twoQuads(): 6 vertices, 8 corners before triangulation and 12 after. Per-face data is checked
// before the mesh is triangulated, so what the triangulation could not rearrange costs a warning,
// as on triangles, rather than the mesh; data the conversion does not read costs nothing.
inline std::vector<VariableWarning> quadVariableWarnings()
{
    using namespace Detail;
    using MeshTestUtils::ints;
    using MeshTestUtils::meshWarning;
    using VornScene::PrimitiveVariable;
    // Two quads have 8 corners, and their four triangles have 12, so 8 normals fit and 12 are
    // stored. The count must match exactly here: 9 is refused as 5 is, while on triangles a
    // surplus index is ignored. For indexed "uv" it is the indices that are counted, 7 against 8,
    // although there are 8 values. The uniform "uv" has 1 value for 2 faces, and the four floats
    // are too few for 8 corners, but the interpolation and the type are reported before any count.
    return {
        {"FaceVaryingNormalsFit",
         directionsOf("N", PrimitiveVariable::FaceVarying, 8),
         {},
         0,
         12,
         0},
        {"FaceVaryingNormalsTooFew",
         directionsOf("N", PrimitiveVariable::FaceVarying, 5),
         {meshWarning("Variable \"N\" has 5 values where 8 are needed - not generating normals.")},
         0,
         0,
         0},
        {"FaceVaryingNormalsTooMany",
         directionsOf("N", PrimitiveVariable::FaceVarying, 9),
         {meshWarning("Variable \"N\" has 9 values where 8 are needed - not generating normals.")},
         0,
         0,
         0},
        {"FaceVaryingUVIndicesTooFew",
         uvOf(PrimitiveVariable::FaceVarying, 8, ints(std::vector<int>(7, 0))),
         {meshWarning("Variable \"uv\" has 7 indices where 8 are needed - not generating uvs.")},
         0,
         0,
         0},
        {"UniformUVOfTheWrongSize",
         uvOf(PrimitiveVariable::Uniform, 1),
         {uvInterpolation()},
         0,
         0,
         0},
        {"FaceVaryingNormalsOfFloatType",
         floatsOf("N", PrimitiveVariable::FaceVarying),
         {floatNormals()},
         0,
         0,
         0},
        {"UnreadFaceVaryingData",
         [](VornScene::MeshPrimitive* mesh)
         {
             // Three values for eight corners are as wrong as the counts in the rows above. No
             // warning and no refusal are expected, because the check must cover only the
             // variables that the conversion reads.
             MeshTestUtils::setVariable(mesh, "Cs", PrimitiveVariable::FaceVarying,
                                        MeshTestUtils::v3fs(MeshTestUtils::points(3)));
         },
         {},
         0,
         0,
         0},
    };
}

// On twoTriangles(): directions that are stored after their clean-up (see MeshDirectionsTest.cpp
// for the value each becomes), with the one warning that counts the values that were not finite.
inline std::vector<VariableWarning> cleanedDirectionWarnings()
{
    using namespace Detail;
    using MeshTestUtils::meshWarning;
    using VornScene::PrimitiveVariable;
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    // The square of this value overflows a float to infinity, and the square of denorm_min()
    // underflows to zero, so a length taken directly from squared floats would be useless for
    // either. Both are finite, and the rows expect them to be normalised like any other direction.
    const float Max = std::numeric_limits<float>::max();
    // The count in a warning is of vectors, not components: in ExtremeNormals (Inf, 1, 0) and
    // (-Inf, Inf, 0) make 2 of 4, although they hold three infinities. Nothing is dropped, so all
    // 4 directions are kept in every row, and one line covers the whole variable.
    return {
        {"NormalNotANumber",
         valuesOf("N", PrimitiveVariable::Vertex, {{0, 0, 1}, {NaN, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
         {meshWarning("Variable \"N\" has values that are not finite - 1 of 4 normals stored as "
                      "unit directions.")},
         0,
         4,
         0},
        // Huge and tiny values are normalised without a word; only the infinite ones are
        // reported.
        {"ExtremeNormals",
         valuesOf("N", PrimitiveVariable::Vertex,
                  {{Max, Max, 0},
                   {Inf, 1, 0},
                   {-Inf, Inf, 0},
                   {std::numeric_limits<float>::denorm_min(), 0, 0}}),
         {meshWarning("Variable \"N\" has values that are not finite - 2 of 4 normals stored as "
                      "unit directions.")},
         0,
         4,
         0},
        {"InfiniteTangent",
         valuesOf("uTangent", PrimitiveVariable::Vertex,
                  {{1, 0, 0}, {1, 0, 0}, {0, -Inf, 0}, {1, 0, 0}}),
         {meshWarning("Variable \"uTangent\" has values that are not finite - 1 of 4 tangents "
                      "stored as unit directions.")},
         0,
         0,
         4},
    };
}

// --- Deformation keys: MeshAlgo::convert of motion samples --------------------------------------

struct KeyRefusal
{
    const char* name;
    // May return an empty list or one with a null in it, so a test must pass the result on without
    // looking into the samples.
    std::function<std::vector<Vorn::ObjectPtr>()> samples;
    std::string message;
};

// Samples refused before anything is made: every key is checked before the base mesh object.
inline std::vector<KeyRefusal> keyRefusals()
{
    using MeshTestUtils::deformationSample;
    using MeshTestUtils::deformationSamples;
    using MeshTestUtils::points;
    using MeshTestUtils::setVariable;
    using MeshTestUtils::v3fs;
    using VornScene::MeshPrimitive;
    using VornScene::PrimitiveVariable;
    using Change = std::function<void(MeshPrimitive*)>;
    // Two deformation samples with `change` applied to the second.
    const auto secondSample = [](Change change)
    {
        // The first sample stays complete, with "P", "N" and "uTangent" of four values each. It is
        // what the second is compared with, so a variable missing from the second counts as
        // missing and not as absent from both.
        return [=]
        {
            std::vector<Vorn::ObjectPtr> samples = deformationSamples(2);
            // The cast is unchecked; it holds because deformationSamples() puts nothing but meshes
            // in the list.
            change(static_cast<MeshPrimitive*>(samples[1].get()));
            return samples;
        };
    };
    const auto erase = [=](const char* name)
    { return secondSample([=](MeshPrimitive* mesh) { mesh->variables.erase(name); }); };
    // Gives the variable a single float, so its count is wrong as well as its type; the rows
    // expect the type to be reported.
    const auto asFloats = [=](const char* name)
    {
        return secondSample(
            [=](MeshPrimitive* mesh) {
                setVariable(mesh, name, PrimitiveVariable::Vertex, new Vorn::FloatVectorData({1}));
            });
    };
    // Keeps the V3f type and the Vertex interpolation, so only the number of values differs from
    // the first sample's 4.
    const auto resized = [=](const char* name, size_t count)
    {
        return secondSample(
            [=](MeshPrimitive* mesh)
            { setVariable(mesh, name, PrimitiveVariable::Vertex, v3fs(points(count))); });
    };
    // Expected for a count that does not fit, too: in KeyWithAnotherNormalCount both samples have
    // Vertex normals, 4 and 3 of them. For "P", a different count has a text of its own.
    const std::string otherNormals = "MeshPrimitive \"N\" primitive variable has different "
                                     "interpolation than first deformation sample.";
    // Three is not a power of 2, and zero has a text of its own. The other rows have two samples,
    // which passes the check of the number and lets each reach the check it is meant for.
    return {
        {"ThreeSamples", [] { return deformationSamples(3); },
         "Number of motion samples must be a power of 2."},
        {"NoSamples", [] { return std::vector<Vorn::ObjectPtr>(); },
         "Number of motion samples must be at least 1."},
        {"NullSample",
         [] {
             // The good sample comes first, so the refusal shows that later samples are checked as
             // well and not just the base.
             return std::vector<Vorn::ObjectPtr>{deformationSample(0), nullptr};
         },
         UnsupportedPrimitive},
        {"SampleNotAMesh",
         [] {
             return std::vector<Vorn::ObjectPtr>{deformationSample(0), new Vorn::FloatData(1)};
         },
         UnsupportedPrimitive},
        {"KeyWithoutP", erase("P"), MeshTestUtils::NoVertexP},
        {"KeyWithIndexedP",
         secondSample(
             [](MeshPrimitive* mesh) {
                 // Adds indices to the "P" that is there and leaves its values and interpolation
                 // alone. The entry exists, since deformationSample() sets it, so the lookup does
                 // not insert an empty one.
                 mesh->variables["P"].indices = MeshTestUtils::ints({0, 1, 2, 3});
             }),
         MeshTestUtils::IndexedP},
        {"KeyWithAnotherPCount", resized("P", 5),
         "MeshPrimitive \"P\" primitive variable has different number of values than first "
         "deformation sample."},
        {"KeyWithoutNormals", erase("N"), "MeshPrimitive missing normals in motion sample."},
        {"KeyNormalsOfFloatType", asFloats("N"),
         "MeshPrimitive \"N\" primitive variable has unsupported type \"FloatVectorData\" "
         "(expected V3fVectorData)."},
        {"KeyWithAnotherNormalCount", resized("N", 3), otherNormals},
        {"KeyWithoutTangents", erase("uTangent"),
         "MeshPrimitive missing tangents in motion sample."},
        {"KeyTangentsOfFloatType", asFloats("uTangent"),
         "MeshPrimitive \"uTangent\" primitive variable has unsupported type \"FloatVectorData\" "
         "(expected V3fVectorData)."},
        {"KeyWithAnotherTangentCount", resized("uTangent", 5),
         "MeshPrimitive \"uTangent\" primitive variable has different interpolation than first "
         "deformation sample."},
        {"QuadsWithFaceVaryingNormalsOfAnotherCount",
         []
         {
             // The base holds six normals per quad after triangulation; a key's "N" may give them
             // per triangle corner (12) or per corner of the quads (8), but not 7.
             std::vector<Vorn::ObjectPtr> samples;
             // The order matters: the mesh with 8 normals is the valid base, and the one with 7 is
             // the key compared with it. The other way round, the base itself would have the
             // unusable count.
             for (const size_t count : {8, 7})
             {
                 const VornScene::MeshPrimitivePtr mesh = MeshTestUtils::twoQuads();
                 setVariable(mesh.get(), "N", PrimitiveVariable::FaceVarying, v3fs(points(count)));
                 samples.push_back(mesh);
             }
             return samples;
         },
         otherNormals},
    };
}

// --- Motion samples: ObjectAlgo::convert of samples at times, with a shutter --------------------

struct MotionRefusal
{
    const char* name;
    std::function<std::vector<Vorn::ObjectPtr>()> samples;
    // One time for each sample, in the same order; the rows give them ascending, whichever way the
    // shutter runs.
    std::vector<float> times;
    // May be later than shutterClose, which makes the shutter reversed; all rows but the last use
    // 1 and 0.
    float shutterOpen;
    float shutterClose;
    std::string message;
};

// Samples refused before anything is made.
inline std::vector<MotionRefusal> motionRefusals()
{
    using MeshTestUtils::countingMesh;
    using MeshTestUtils::scaledMesh;
    using MeshTestUtils::twoTriangles;
    using Make = std::function<Vorn::ObjectPtr()>;
    // Calls both makers on each run, so the samples are new each time, and keeps them in the order
    // given, on which the expected text depends.
    const auto samplesOf = [](Make first, Make second) {
        return [=] { return std::vector<Vorn::ObjectPtr>{first(), second()}; };
    };
    const Make mesh = [] { return Vorn::ObjectPtr(twoTriangles()); };
    const Make null = [] { return Vorn::ObjectPtr(); };
    const Make data = [] { return Vorn::ObjectPtr(new Vorn::FloatData(1)); };
    // A mesh by inheritance but not of the same type as `mesh`. It would convert to a
    // MeshPrimitive pointer, so only a comparison of the exact types refuses it.
    const Make derived = [] { return countingMesh(1); };
    // The first sample is judged by itself and gets UnsupportedPrimitive, without the prefix that
    // the entry for one object adds. Later samples are compared with the first, so null, data and
    // a derived mesh all get the same text about types. This differs from the deformation keys
    // above, where a null second sample is an unsupported primitive.
    return {
        {"FirstNull", samplesOf(null, mesh), {0, 1}, 1, 0, UnsupportedPrimitive},
        {"FirstNotAMesh", samplesOf(data, mesh), {0, 1}, 1, 0, UnsupportedPrimitive},
        {"LaterOfADerivedType",
         samplesOf(mesh, derived),
         {0, 1},
         1,
         0,
         "Inconsistent object types."},
        {"LaterNotAMesh", samplesOf(mesh, data), {0, 1}, 1, 0, "Inconsistent object types."},
        {"LaterNull", samplesOf(mesh, null), {0, 1}, 1, 0, "Inconsistent object types."},
        // Under a reversed shutter, the keys at 2/3 and 1/3 are blends.
        {"SamplesThatCannotBeBlended",
         [] {
             // The key at 2/3 falls between the samples at 0.5 and 1, a third of the way along,
             // and would blend two quads with two triangles, hence samples 1 and 2, counted from
             // 0. The key at 1/3 would blend samples 0 and 1, which have the same faces and differ
             // only in scale.
             return std::vector<Vorn::ObjectPtr>{scaledMesh(1), scaledMesh(2), twoTriangles()};
         },
         {0, 0.5f, 1},
         1,
         0,
         "Motion samples 1 and 2 cannot be interpolated."},
        // Under the shutter forwards, the keys at 1/3 and 2/3 blend meshes of 4 and 5 points.
        {"SamplesThatCannotBeBlendedUnderAForwardShutter",
         []
         {
             // All three have the same faces, and only the middle one has a fifth point, which no
             // face uses, so the number of points alone prevents the blend. Neither pair of
             // neighbours can be blended, so the text also shows the order of the keys: 1/3,
             // between samples 0 and 1, is met before 2/3, between 1 and 2.
             return std::vector<Vorn::ObjectPtr>{
                 twoTriangles(),
                 MeshTestUtils::makeMesh({3, 3}, {0, 1, 2, 0, 2, 3}, MeshTestUtils::points(5)),
                 twoTriangles()};
         },
         {0, 0.5f, 1},
         0,
         1,
         "Motion samples 0 and 1 cannot be interpolated."},
    };
}

} // namespace RefusalCases

#endif // VORNAPPLESEED_TEST_MESH_REFUSAL_CASES_H
