/*
 * Checks the mesh writer by writing small and large meshes into a test folder and examining the
 * files, the returned flag and the global log. OBJ output is compared as text, while .binarymesh
 * output is decoded by a separate reader and compared field by field, down to the sizes of its
 * compressed blocks. The shared fixture supplies the folder, the log capture and a helper that
 * expects one error per refused write. Refusals and failures are also checked for what they leave
 * behind: no new file, no temporary one, and earlier content unchanged.
 */
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "BinaryMeshFileReader.h"
#include "CaseName.h"
#include "FileSizeLimit.h"
#include "GlobalLocale.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using renderer::GVector2;
using renderer::GVector3;
using renderer::MeshObject;
using renderer::MeshObjectWriter;
using renderer::Triangle;
using TestUtils::appleseedFileSize;
using TestUtils::BinaryMesh;
using TestUtils::BinaryMeshFileReader;
using TestUtils::fileText;

namespace
{

using TestUtils::operator<<;

// Widened from 32 bits, so the value stays 4294967295 and is not the largest size_t.
constexpr size_t None = Triangle::None;

// Hands the factory's object over to a pointer of the mesh type: release() gives up the first
// pointer's ownership before the new pointer takes it, so the mesh has one owner throughout.
auto_release_ptr<MeshObject> makeMesh()
{
    return auto_release_ptr<MeshObject>(
        static_cast<MeshObject*>(renderer::MeshObjectFactory().create("mesh", {}).release()));
}

// A mesh whose every vertex, normal and texture coordinate is listed in a write; its triangles
// use no index, which any triangle list passes.
class MeshObjectWriterTest : public testing::Test
{
protected:
    // Writes `mesh` as "<folder>/<file>" under the object name "part"; the file's text, or
    // "<not written>" with the errors logged.
    std::string written(const MeshObject& mesh, const std::string& file = "mesh.obj")
    {
        // Returns before reading, because a file left by an earlier write could otherwise pass for
        // the result of this one.
        if (!MeshObjectWriter::write(mesh, "part", m_folder.file(file).c_str()))
            return "<not written>";
        return fileText(m_folder.file(file));
    }

    // Expects the write of `mesh` as `file` to fail with one error, naming the file and `reason`.
    void expectRefused(const MeshObject& mesh, const char* objectName, const std::string& file,
                       const std::string& reason)
    {
        // The capture gathers messages for the whole test, so the count is taken before the call.
        // That allows several refusals in one test, each of which must add exactly one message.
        const size_t earlier = m_log.messages().size();
        EXPECT_FALSE(MeshObjectWriter::write(mesh, objectName, file.c_str()));
        const std::vector<appleseed_test::CapturedMessage> messages = m_log.messages();
        // Fatal, since back() below needs at least one message.
        ASSERT_EQ(messages.size(), earlier + 1);
        EXPECT_EQ(messages.back().m_category, foundation::LogMessage::Error);
        EXPECT_EQ(messages.back().m_message,
                  "failed to write mesh file " + file + ": " + reason + ".");
    }

    TestUtils::TestFolder m_folder;
    appleseed_test::GlobalLogCapture m_log;
};

// The lines of `text` that start with `keyword` and a space, without it.
std::vector<std::string> linesOf(const std::string& text, const std::string& keyword)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        // The space belongs to the match, so that "v" does not also pick up the "vt" and "vn"
        // lines. A line shorter than the keyword simply compares unequal.
        if (line.compare(0, keyword.size() + 1, keyword + " ") == 0)
            lines.push_back(line.substr(keyword.size() + 1));
    }
    return lines;
}

// Every kind of face corner (all indices, no normals, no texture coordinates, neither), a tangent,
// two material slots and a motion segment whose poses differ from the base pose.
auto_release_ptr<MeshObject> everyKindOfCorner()
{
    // Indices in the mesh count from 0, those in an OBJ file from 1. The first triangle's third
    // corner has vertex 2, normal 1 and texture coordinate 2, and becomes "3/3/2".
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(0.0f, 0.0f, 0.0f));
    mesh->push_vertex(GVector3(1.0f, -0.25f, 0.0f));
    mesh->push_vertex(GVector3(1.0f, 1.0f, 0.1f));
    mesh->push_vertex(GVector3(0.0f, 1.5f, 0.0f));
    mesh->push_vertex_normal(GVector3(0.0f, 0.0f, 1.0f));
    mesh->push_vertex_normal(GVector3(0.0f, -1.0f, 0.0f));
    mesh->push_vertex_tangent(GVector3(1.0f, 0.0f, 0.0f));
    mesh->push_tex_coords(GVector2(0.0f, 0.0f));
    mesh->push_tex_coords(GVector2(0.5f, 1.0f));
    mesh->push_tex_coords(GVector2(1.0f, 0.75f));
    mesh->push_material_slot("default");
    mesh->push_material_slot("other");
    // Arguments run as three vertices, three normals, three texture coordinates and the slot. An
    // OBJ corner is written vertex, texture coordinate, normal, so the order differs.
    mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 1, 0, 1, 2, 0));
    // The normals are all None, which means that the triangle has none: its corners become "1/3",
    // "3/2" and "4/1".
    mesh->push_triangle(Triangle(0, 2, 3, None, None, None, 2, 1, 0, 1));
    // The seventh argument is the slot; the texture coordinates stay None, which gives corners
    // with a double slash such as "2//2".
    mesh->push_triangle(Triangle(1, 2, 3, 1, 1, 0, 0));
    // Only vertices are given, so the slot is None as well. The binary test relies on that for its
    // 16-bit cut.
    mesh->push_triangle(Triangle(3, 2, 1));
    // Set after the pushes, so that each vertex and normal gets a pose. The poses at 7 are far
    // from the base positions and would be easy to spot in a file.
    mesh->set_motion_segment_count(1);
    for (size_t i = 0; i < 4; ++i)
        mesh->set_vertex_pose(i, 0, GVector3(7.0f));
    mesh->set_vertex_normal_pose(0, 0, GVector3(0.0f, 1.0f, 0.0f));
    return mesh;
}

} // namespace

// Every kind of face corner, the base pose only, no tangents or material slots.
TEST_F(MeshObjectWriterTest, WritesElementsAndFacesWithTheirOwnIndices)
{
    auto_release_ptr<MeshObject> mesh = everyKindOfCorner();

    EXPECT_EQ(written(*mesh), "o part\n"
                              "v 0 0 0\n"
                              "v 1 -0.25 0\n"
                              "v 1 1 0.100000001\n"
                              "v 0 1.5 0\n"
                              "vt 0 0\n"
                              "vt 0.5 1\n"
                              "vt 1 0.75\n"
                              "vn 0 0 1\n"
                              "vn 0 -1 0\n"
                              "f 1/1/1 2/2/1 3/3/2\n"
                              "f 1/3 3/2 4/1\n"
                              "f 2//2 3//2 4//1\n"
                              "f 4 3 2\n");
    // A write that succeeds logs nothing.
    EXPECT_EQ(m_log.texts(), std::vector<std::string>());
    // The folder holds the target alone, so no temporary file is left after a success either.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"mesh.obj"});
}

TEST_F(MeshObjectWriterTest, WritesAnEmptyMeshAsItsNameAlone)
{
    EXPECT_EQ(written(*makeMesh()), "o part\n");
}

// Upper-case extensions are the same format, and an existing file is replaced whole.
TEST_F(MeshObjectWriterTest, ReplacesAnExistingFileOfAnyCaseOfExtension)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    // The stream is a temporary, closed at the end of this statement, so the old content is on
    // disk before the write. Its 100 bytes are longer than the 15 of the new text, and any
    // remainder would show.
    std::ofstream(m_folder.file("MESH.OBJ")) << std::string(100, 'x');
    EXPECT_EQ(written(*mesh, "MESH.OBJ"), "o part\nv 1 2 3\n");
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"MESH.OBJ"});
}

namespace
{

struct NumberCase
{
    const char* name;
    float value;
    // The exact text expected, wherever in an element the value stands.
    const char* text;
};

class MeshObjectWriterNumbers : public MeshObjectWriterTest,
                                public testing::WithParamInterface<NumberCase>
{
};

// Nine significant digits are enough to tell any two floats apart. The float nearest to 0.1 is
// about 0.10000000149, which rounds to "0.100000001"; 0.5 needs no more than "0.5" once trailing
// zeros are dropped. Large integers round the same way: 2 to the 63rd becomes 9223372040000000000.
// The cases named LastFixed and Scientific lie on either side of each change of notation.
const NumberCase NumberCases[] = {
    {"Zero", 0.0f, "0"},
    {"NegativeZero", -0.0f, "-0"},
    {"One", 1.0f, "1"},
    {"Half", 0.5f, "0.5"},
    {"NegativeQuarter", -0.25f, "-0.25"},
    {"Tenth", 0.1f, "0.100000001"},
    {"Third", 1.0f / 3.0f, "0.333333343"},
    {"BelowOne", 0.99999994f, "0.99999994"},
    {"NegativeWithDecimals", -123456.789f, "-123456.789"},
    {"HundredThousand", 100000.0f, "100000"},
    {"TwoToThe24", 16777216.0f, "16777216"},
    {"TenToThe18", 1e18f, "999999984000000000"},
    {"TwoToThe63LastFixed", 9223372036854775808.0f, "9223372040000000000"},
    {"TwoToThe64Scientific", 18446744073709551616.0f, "1.84467441e+19"},
    {"Largest", std::numeric_limits<float>::max(), "3.40282347e+38"},
    {"TenToTheMinus7LastFixed", 1e-7f, "0.000000100000001"},
    {"TenToTheMinus8Scientific", 1e-8f, "9.99999994e-09"},
    {"TwoToTheMinus27", 7.450580596923828125e-9f, "7.4505806e-09"},
    {"SmallestSubnormal", std::numeric_limits<float>::denorm_min(), "1.40129846e-45"},
    {"Infinity", std::numeric_limits<float>::infinity(), "inf"},
    {"NegativeInfinity", -std::numeric_limits<float>::infinity(), "-inf"},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), "nan"},
};

} // namespace

TEST_P(MeshObjectWriterNumbers, WritesNineSignificantDigitsWithoutTrailingZeros)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    // The value stands first in the vertex, second in the texture coordinate and third in the
    // normal, so the three kinds of line and the three positions are all covered.
    mesh->push_vertex(GVector3(GetParam().value, 0.0f, 1.0f));
    mesh->push_tex_coords(GVector2(2.0f, GetParam().value));
    mesh->push_vertex_normal(GVector3(0.0f, 0.0f, GetParam().value));
    const std::string text = written(*mesh);
    const std::string value = GetParam().text;
    EXPECT_EQ(linesOf(text, "v"), std::vector<std::string>{value + " 0 1"});
    EXPECT_EQ(linesOf(text, "vt"), std::vector<std::string>{"2 " + value});
    EXPECT_EQ(linesOf(text, "vn"), std::vector<std::string>{"0 0 " + value});
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterNumbers, testing::ValuesIn(NumberCases),
                         TestUtils::CaseName());

// Floats of every exponent, the edges of the formats and of the float range among them, more than
// a megabyte of them (the writer hands the file its text in blocks of about that size): each reads
// back as the same bits, and between 1e-7 and 1e19 in fixed notation with at most 15 decimals and
// at most 19 integer digits, which readers that parse in 64-bit integers and doubles read exactly.
TEST_F(MeshObjectWriterTest, EveryFloatReadsBackAsTheSameBits)
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::epsilon(),
                                 std::nextafter(1.0f, 0.0f),
                                 std::nextafter(1.0f, 2.0f),
                                 16777215.0f,
                                 16777216.0f,
                                 16777218.0f};
    // Ten to the power -45 rounds to the smallest subnormal float, and ten to the power 38 is
    // still below the largest float, so the loop spans the whole range. Each power comes with its
    // two neighbours and with both signs, which makes 504 values.
    for (int exponent = -45; exponent <= 38; ++exponent)
    {
        const float power = std::pow(10.0f, float(exponent));
        for (const float value : {power, std::nextafter(power, 0.0f),
                                  std::nextafter(power, std::numeric_limits<float>::infinity())})
        {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    // The fixed seed makes the generator give the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937 random(24);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
    while (values.size() < 300000)
    {
        // Random bit patterns spread the values evenly over the exponents, where random real
        // numbers would crowd near the upper end. memcpy moves the bits without breaking the
        // aliasing rules.
        const std::uint32_t word = bits(random);
        float value;
        std::memcpy(&value, &word, sizeof(value));
        // Infinities and NaNs are left out; the cases above cover how they are written.
        if (std::isfinite(value))
            values.push_back(value);
    }
    // Three values make a vertex, and the loop below reads them in threes. With 300000 values
    // nothing is added, but another limit above could need it.
    while (values.size() % 3 != 0)
        values.push_back(1.0f);

    auto_release_ptr<MeshObject> mesh = makeMesh();
    for (size_t i = 0; i < values.size(); i += 3)
        mesh->push_vertex(GVector3(values[i], values[i + 1], values[i + 2]));
    const std::string text = written(*mesh);
    // Guards the test's purpose: with more than 2 MiB of text, the output has to run over the
    // border between two of the writer's blocks.
    ASSERT_GT(text.size(), size_t(2) << 20);

    std::vector<std::string> numbers;
    for (const std::string& line : linesOf(text, "v"))
    {
        std::istringstream stream(line);
        for (std::string number; stream >> number;)
            numbers.push_back(number);
    }
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(numbers.size(), values.size());
    size_t mismatches = 0;
    size_t unfit = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const std::string& number = numbers[i];
        float back = 0.0f;
        // from_chars does not depend on the locale and reports where it stopped, so a number with
        // unread characters after it counts as a mismatch.
        const std::from_chars_result result =
            std::from_chars(number.data(), number.data() + number.size(), back);
        // Compares bits and not values, as 0 and -0 are equal as floats and a lost sign would go
        // unnoticed.
        if (result.ptr != number.data() + number.size() ||
            std::memcmp(&back, &values[i], sizeof(float)) != 0)
        {
            // Counts each mismatch but prints the first ten only, so a general error does not
            // flood the output.
            if (++mismatches <= 10)
                ADD_FAILURE() << values[i] << " written as " << number;
        }
        const float magnitude = std::fabs(values[i]);
        if (magnitude >= 1e-7f && magnitude < 1e19f)
        {
            const size_t point = number.find('.');
            // The sign is not a digit. In "-123456.789" the point is at index 7 and the digits
            // start at 1, which gives 6 integer digits, and 11 - 7 - 1 gives 3 decimals.
            const size_t start = number[0] == '-' ? 1 : 0;
            const size_t integerDigits =
                (point == std::string::npos ? number.size() : point) - start;
            const size_t decimals = point == std::string::npos ? 0 : number.size() - point - 1;
            // The limits are reached within the range: 1e-7 is written as "0.000000100000001" with
            // 15 decimals, and values just below 1e19 have 19 integer digits.
            if (number.find('e') != std::string::npos || decimals > 15 || integerDigits > 19)
                if (++unfit <= 10)
                    ADD_FAILURE() << values[i] << " written as " << number;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(unfit, 0u);
}

// The global C++ locale writes a decimal comma and groups digits: the file does not follow it.
TEST_F(MeshObjectWriterTest, IgnoresTheGlobalLocale)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    // The values are chosen to show a locale at work: 1234567 would be grouped and 0.5 would get a
    // comma.
    mesh->push_vertex(GVector3(1234567.0f, 0.5f, -2.0e-9f));
    for (size_t i = 0; i < 1234; ++i)
        mesh->push_triangle(Triangle(0, 0, 0));
    // Written before the locale changes, so it can serve as the reference for the second file.
    const std::string classic = written(*mesh);
    const test_locale::GlobalLocale locale(
        std::locale(std::locale::classic(), new test_locale::GroupingNumpunct));
    EXPECT_EQ(written(*mesh, "other.obj"), classic);
    EXPECT_EQ(linesOf(classic, "v"), std::vector<std::string>{"1234567 0.5 -1.99999994e-09"});
    EXPECT_EQ(linesOf(classic, "f").back(), "1 1 1");
}

namespace
{

struct RefusalCase
{
    const char* name;
    // May be null, which is a case of its own, so it is kept as a pointer and not as a string.
    const char* objectName;
    const char* file;
    // The reason alone: expectRefused() adds the words before it and the full stop after it.
    const char* reason;
};

class MeshObjectWriterRefusals : public MeshObjectWriterTest,
                                 public testing::WithParamInterface<RefusalCase>
{
};

// What counts is the part after the last dot, and a name that consists of ".obj" alone has no
// extension. The line break cases matter because an OBJ file is read line by line: the name "a\nv
// 1 2 3" would put a vertex of its own into the file. The mixed-case ".BinaryMesh" is recognised,
// as its error concerns the object name and not the extension.
const RefusalCase RefusalCases[] = {
    {"BinaryMeshNotLast", "part", "mesh.binarymesh.bak", "unknown file extension \".bak\""},
    {"NullObjectNameOfABinaryMesh", nullptr, "mesh.BinaryMesh", "object name is null"},
    {"NoExtension", "part", "mesh", "unknown file extension \"\""},
    {"ObjNotLast", "part", "mesh.obj.txt", "unknown file extension \".txt\""},
    {"HiddenFileNamedObj", "part", ".obj", "unknown file extension \"\""},
    {"NullObjectName", nullptr, "mesh.obj", "object name is null"},
    {"EmptyObjectName", "", "mesh.obj", "object name \"\" is empty or holds a line break"},
    {"LineFeedInObjectName", "a\nv 1 2 3", "mesh.obj",
     "object name \"a\nv 1 2 3\" is empty or holds a line break"},
    {"CarriageReturnInObjectName", "a\rb", "mesh.obj",
     "object name \"a\rb\" is empty or holds a line break"},
};

} // namespace

TEST_P(MeshObjectWriterRefusals, LogsAnErrorAndWritesNothing)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    expectRefused(*mesh, GetParam().objectName, m_folder.file(GetParam().file), GetParam().reason);
    // The folder is still empty, so a refused write makes neither the target nor a temporary file.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterRefusals, testing::ValuesIn(RefusalCases),
                         TestUtils::CaseName());

TEST_F(MeshObjectWriterTest, RefusesANullFileName)
{
    // Calls the writer directly, since expectRefused() takes the file as a std::string, which
    // cannot be null, and expects a message that contains it.
    EXPECT_FALSE(MeshObjectWriter::write(*makeMesh(), "part", nullptr));
    EXPECT_EQ(m_log.texts(), std::vector<std::string>{"failed to write mesh file: no file name."});
}

namespace
{

// Normals or texture coordinates that are None at all three corners mean that the triangle has
// none. If only some are None, each is checked like any other index, and 4294967295 is then not
// below the count. A vertex index must not be None at all.
struct TriangleCase
{
    const char* name;
    Triangle triangle;
    const char* reason;
};

class MeshObjectWriterBadTriangles : public MeshObjectWriterTest,
                                     public testing::WithParamInterface<TriangleCase>
{
};

// Against three vertices, two normals and one texture coordinate; the bad triangle is the second.
const TriangleCase TriangleCases[] = {
    {"VertexPastTheEnd", Triangle(0, 3, 1), "triangle 1 has vertex index 3 not below the count 3"},
    {"VertexNone", Triangle(0, 1, None),
     "triangle 1 has vertex index 4294967295 not below the "
     "count 3"},
    {"NormalPastTheEnd", Triangle(0, 1, 2, 0, 1, 2, 0),
     "triangle 1 has vertex normal index 2 not below the count 2"},
    {"NormalsPartlyNone", Triangle(0, 1, 2, 0, None, 1, 0),
     "triangle 1 has vertex normal index 4294967295 not below the count 2"},
    {"TexCoordPastTheEnd", Triangle(0, 1, 2, None, None, None, 0, 0, 1, 0),
     "triangle 1 has texture coordinate index 1 not below the count 1"},
    {"TexCoordsPartlyNone", Triangle(0, 1, 2, 0, 1, 0, None, 0, 0, 0),
     "triangle 1 has texture coordinate index 4294967295 not below the count 1"},
};

} // namespace

TEST_P(MeshObjectWriterBadTriangles, AreRefusedBeforeAnyFileIsMade)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    for (int i = 0; i < 3; ++i)
        mesh->push_vertex(GVector3(float(i)));
    mesh->push_vertex_normal(GVector3(0.0f, 0.0f, 1.0f));
    mesh->push_vertex_normal(GVector3(0.0f, 1.0f, 0.0f));
    mesh->push_tex_coords(GVector2(0.5f));
    // A valid triangle comes first, so the writer has to look past it, and the "triangle 1" of the
    // messages is shown to be an index from 0.
    mesh->push_triangle(Triangle(0, 1, 2, 0, 1, 0, 0, 0, 0, 0));
    mesh->push_triangle(GetParam().triangle);
    // Both formats must refuse the triangle with the same words.
    for (const char* file : {"mesh.obj", "mesh.binarymesh"})
        expectRefused(*mesh, "part", m_folder.file(file), GetParam().reason);
    // Checked after both attempts, so neither format leaves anything behind.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterBadTriangles, testing::ValuesIn(TriangleCases),
                         TestUtils::CaseName());

namespace
{

struct PlaceCase
{
    const char* name;
    // Below the test's folder; made before the write: "file" a regular file, "dir.obj" a folder.
    const char* file;
    // The system's own text for the error, so these cases expect the wording of a POSIX system.
    const char* reason;
};

class MeshObjectWriterUnwritablePlaces : public MeshObjectWriterTest,
                                         public testing::WithParamInterface<PlaceCase>
{
};

// One place lacks its folder, one has a regular file where a folder should be, and one is itself a
// folder and cannot be replaced by a file.
const PlaceCase PlaceCases[] = {
    {"MissingFolder", "absent/mesh.obj", "No such file or directory"},
    {"BelowAFile", "file/mesh.obj", "Not a directory"},
    {"AFolder", "dir.obj", "Is a directory"},
};

} // namespace

TEST_P(MeshObjectWriterUnwritablePlaces, LeaveWhatWasThereAlone)
{
    // Closed at the end of the statement, so "kept" is on disk before the write is tried.
    std::ofstream(m_folder.file("file")) << "kept";
    std::filesystem::create_directory(m_folder.file("dir.obj"));
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    expectRefused(*mesh, "part", m_folder.file(GetParam().file), GetParam().reason);
    // The missing folder "absent" must not have been created either.
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"dir.obj", "file"}));
    EXPECT_EQ(fileText(m_folder.file("file")), "kept");
    // A temporary file left inside the folder would show here.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.file("dir.obj")));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterUnwritablePlaces, testing::ValuesIn(PlaceCases),
                         TestUtils::CaseName());

// A write that fails part way (here at a file size limit) leaves neither a partial file nor its
// temporary one, and the file that was there before unchanged.
TEST_F(MeshObjectWriterTest, FailingPartWayLeavesThePreviousFileWhole)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    // The shortest of these lines, "v 0 0.5 0.25", takes 13 bytes with its line feed, so the text
    // exceeds 130000 bytes and cannot fit below a limit of 4096.
    for (int i = 0; i < 10000; ++i)
        mesh->push_vertex(GVector3(float(i), 0.5f, 0.25f));
    const std::string file = m_folder.file("mesh.obj");
    std::ofstream(file) << "previous";

    {
        // The limit has its own block, so it ends before the file is read back below.
        const appleseed_test::FileSizeLimit limit(4096);
        // Without a limit in force the write would succeed, and the test would blame the writer
        // for it.
        ASSERT_TRUE(limit.ok());
        expectRefused(*mesh, "part", file, "File too large");
    }

    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"mesh.obj"});
    EXPECT_EQ(fileText(file), "previous");
}

namespace
{

// Floats widened to doubles, as the .binarymesh file must hold them.
std::vector<double> widenedAll(const std::vector<float>& values)
{
    std::vector<double> result;
    // Widening is exact, so the expected value for 0.1f is the double equal to that float and not
    // the double nearest to 0.1.
    for (const float value : values)
        result.push_back(double(value));
    return result;
}

// The sizes are compared first, so memcmp never reads past the shorter list. Comparing bytes tells
// -0.0 from 0.0, which == on doubles does not.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Every field in appleseed's order and width, checked against the file format itself: the name,
// the elements as doubles, the slots, and each triangle's corners (v, n, t) with None as
// 0xFFFFFFFF and its slot cut to 16 bits. The base pose only, no tangents.
TEST_F(MeshObjectWriterTest, WritesABinaryMeshOfEveryField)
{
    auto_release_ptr<MeshObject> mesh = everyKindOfCorner();
    // Values a writer must keep as they are, and a slot index beyond 16 bits.
    mesh->push_vertex(GVector3(-0.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min()));
    mesh->push_triangle(Triangle(4, 2, 1, 1, 1, 0, 70000));

    const std::string file = m_folder.file("mesh.binarymesh");
    // An OBJ file would refuse the line feed in this name, but here it is stored with its length
    // and must come back unchanged.
    ASSERT_TRUE(MeshObjectWriter::write(*mesh, "part\nof a name", file.c_str()));
    EXPECT_EQ(m_log.texts(), std::vector<std::string>());

    const BinaryMeshFileReader reader(file);
    EXPECT_EQ(reader.version(), 3);
    const std::vector<BinaryMesh> meshes = reader.read();
    ASSERT_EQ(meshes.size(), 1u);
    const BinaryMesh& read = meshes[0];
    EXPECT_EQ(read.name, "part\nof a name");
    EXPECT_TRUE(
        sameBits(read.vertices,
                 widenedAll({0.0f, 0.0f, 0.0f, 1.0f, -0.25f, 0.0f, 1.0f, 1.0f, 0.1f, 0.0f, 1.5f,
                             0.0f, -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min()})));
    EXPECT_TRUE(sameBits(read.normals, widenedAll({0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f})));
    EXPECT_TRUE(sameBits(read.texCoords, widenedAll({0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.75f})));
    EXPECT_EQ(read.materialSlots, (std::vector<std::string>{"default", "other"}));

    const std::uint32_t none = 0xFFFFFFFFu;
    // A corner holds vertex, normal and texture coordinate in that order, unlike the OBJ text with
    // its texture coordinate in the middle.
    struct Face
    {
        std::uint32_t corners[3][3];
        std::uint16_t material;
    };
    // Indices are stored from 0, as in the mesh, and a missing one as `none`. The last slot,
    // 70000, does not fit into 16 bits and keeps its remainder, 70000 - 65536 = 4464.
    const Face expected[] = {
        {{{0, 0, 0}, {1, 0, 1}, {2, 1, 2}}, 0},
        {{{0, none, 2}, {2, none, 1}, {3, none, 0}}, 1},
        {{{1, 1, none}, {2, 1, none}, {3, 0, none}}, 0},
        // Triangle::None cut to 16 bits, and 70000 likewise.
        {{{3, none, none}, {2, none, none}, {1, none, none}}, 0xFFFF},
        {{{4, 1, none}, {2, 1, none}, {1, 0, none}}, 70000 - 65536},
    };
    // Fatal, like the check of the corner count below, because the loops index the faces and
    // corners that were read.
    ASSERT_EQ(read.faces.size(), 5u);
    for (size_t f = 0; f < 5; ++f)
    {
        ASSERT_EQ(read.faces[f].corners.size(), 3u) << f;
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(read.faces[f].corners[k].vertex, expected[f].corners[k][0]) << f << k;
            EXPECT_EQ(read.faces[f].corners[k].normal, expected[f].corners[k][1]) << f << k;
            EXPECT_EQ(read.faces[f].corners[k].texCoord, expected[f].corners[k][2]) << f << k;
        }
        EXPECT_EQ(read.faces[f].material, expected[f].material) << f;
    }

    // Name, elements, slots and faces, all in one LZ4 block.
    const size_t content = (2 + 14) + (4 + 5 * 24) + (4 + 2 * 24) + (4 + 3 * 16) +
                           (2 + (2 + 7) + (2 + 5)) + (4 + 5 * (2 + 36 + 2));
    // The sum is 466 bytes: 16 for the name, 124 for the vertices, 52 each for normals and texture
    // coordinates, 18 for the slots and 204 for the faces. A vertex takes 24 bytes as three
    // doubles, and a face 40, of which 36 are nine indices of four bytes.
    EXPECT_EQ(reader.content().size(), content);
    EXPECT_EQ(reader.lz4BlockSizes(), std::vector<size_t>{content});
    // The first 12 bytes are the head checked below; the content follows them in compressed form.
    EXPECT_EQ(reader.bytes().size(), appleseedFileSize(12, reader.content()));
    const std::vector<unsigned char> head(reader.bytes().begin(), reader.bytes().begin() + 12);
    // Ten letters, then the version as a 16-bit number with its low byte first.
    EXPECT_EQ(head,
              (std::vector<unsigned char>{'B', 'I', 'N', 'A', 'R', 'Y', 'M', 'E', 'S', 'H', 3, 0}));
}

// More than a block of content: the blocks are 256 KiB of it each, and a value may run from one
// into the next.
TEST_F(MeshObjectWriterTest, WritesALargeBinaryMeshInBlocksOfAppleseedsSize)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    for (int i = 0; i < 20000; ++i)
        mesh->push_vertex(GVector3(float(i), 0.5f * float(i % 7), -0.25f));
    // Makes 19998 triangles, as the last one starts at vertex 19997. They use slots 0 to 2
    // although the mesh has none: the write still succeeds, so slot indices are not checked
    // against the slot count.
    for (int i = 0; i + 2 < 20000; ++i)
        mesh->push_triangle(Triangle(i, i + 1, i + 2, i % 3));
    const std::string file = m_folder.file("MESH.BINARYMESH");
    ASSERT_TRUE(MeshObjectWriter::write(*mesh, "part", file.c_str()));

    const BinaryMeshFileReader reader(file);
    // Comes to 1279944 bytes, which is four full blocks and 231368 bytes in the fifth. Ten bytes
    // of name and count precede the vertices, so the first border, at byte 262144, falls 6 bytes
    // into a double. This is a value that runs from one block into the next.
    const size_t content = 2 + 4 + 4 + 20000 * 24 + 4 + 4 + 2 + 4 + 19998 * 40;
    ASSERT_EQ(reader.content().size(), content);
    EXPECT_EQ(reader.lz4BlockSizes(),
              (std::vector<size_t>{262144, 262144, 262144, 262144, content - 4 * 262144}));
    EXPECT_EQ(reader.bytes().size(), appleseedFileSize(12, reader.content()));
    const std::vector<BinaryMesh> meshes = reader.read();
    ASSERT_EQ(meshes.size(), 1u);
    // Three doubles for each of the 20000 vertices.
    ASSERT_EQ(meshes[0].vertices.size(), 60000u);
    ASSERT_EQ(meshes[0].faces.size(), 19998u);
    // Samples 21 vertices spread over the whole list, enough to reach more than one block without
    // comparing all of them.
    for (int i = 0; i < 20000; i += 997)
    {
        EXPECT_EQ(meshes[0].vertices[3 * i], double(i));
        // Halves of small integers are exact in float and in double, so exact equality is right
        // here.
        EXPECT_EQ(meshes[0].vertices[3 * i + 1], 0.5 * double(i % 7));
    }
    // The last triangle has vertices 19997, 19998 and 19999, and its slot is 19997 % 3 = 2.
    EXPECT_EQ(meshes[0].faces.back().corners[2].vertex, 19999u);
    EXPECT_EQ(meshes[0].faces.back().material, 19997 % 3);
}

// The .binarymesh format's lengths and counts are uint16 (names, slots) or uint32 (elements);
// what does not fit is refused, and nothing else about a name.
TEST_F(MeshObjectWriterTest, RefusesWhatABinaryMeshCannotHold)
{
    const std::string file = m_folder.file("mesh.binarymesh");
    auto_release_ptr<MeshObject> manySlots = makeMesh();
    // One more than a uint16 can count; the slots' own names are empty, so the count is the only
    // thing to refuse.
    for (int i = 0; i < 65536; ++i)
        manySlots->push_material_slot("");
    expectRefused(*manySlots, "part", file, "65536 material slots are more than 65535");

    const std::string longText(65536, 'n');
    auto_release_ptr<MeshObject> longSlot = makeMesh();
    // A valid slot goes first, so the message has to name slot 1 and not just the first one.
    longSlot->push_material_slot("short");
    longSlot->push_material_slot(longText.c_str());
    expectRefused(*longSlot, "part", file, "material slot 1 of 65536 bytes is longer than 65535");
    expectRefused(*makeMesh(), longText.c_str(), file,
                  "object name of 65536 bytes is longer than 65535");
    // Three refusals aimed at the same path, and still no file.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());

    // At the limits, and a name that an OBJ file could not hold.
    auto_release_ptr<MeshObject> fits = makeMesh();
    // Dropping one character leaves 65535 bytes, the longest text that fits. The mesh so reaches
    // the limit of the slot count and of a slot's length together, and the write below adds a name
    // of the longest length.
    for (int i = 0; i < 65535; ++i)
        fits->push_material_slot(i == 0 ? longText.substr(1).c_str() : "");
    // The shortened string is a temporary that lives until the end of the statement, long enough
    // for the pointer passed to the call.
    EXPECT_TRUE(MeshObjectWriter::write(*fits, longText.substr(1).c_str(), file.c_str()));
    // An empty name is accepted here, while the OBJ format refuses it.
    EXPECT_TRUE(MeshObjectWriter::write(*fits, "", m_folder.file("unnamed.binarymesh").c_str()));
    const std::vector<BinaryMesh> meshes = BinaryMeshFileReader(file).read();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].name, longText.substr(1));
    // Fatal, since the next line reads the first slot.
    ASSERT_EQ(meshes[0].materialSlots.size(), 65535u);
    EXPECT_EQ(meshes[0].materialSlots[0], longText.substr(1));
    // at() throws if no mesh was read, so an empty file fails the test without undefined
    // behaviour.
    EXPECT_EQ(BinaryMeshFileReader(m_folder.file("unnamed.binarymesh")).read().at(0).name, "");
}
