/*
 * Checks the text MeshObjectWriter makes of a mesh and what a failed write leaves behind. Tests
 * fill a mesh from makeMesh, write it into a folder of their own and compare either the whole text
 * or the lines with one keyword. Refused writes go through expectRefused, which checks the result
 * and the log; the test then lists the folder to show that no file was added and that older ones
 * are intact. Tables drive the number formats, bad names, bad triangles and unwritable places.
 */
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CaseName.h"
#include "GlobalLocale.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <csignal>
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
using TestUtils::fileText;

namespace
{

using TestUtils::operator<<;

// Triangle::None as a size_t is 4294967295, the number that the refusal messages quote for a
// missing index.
constexpr size_t None = Triangle::None;

auto_release_ptr<MeshObject> makeMesh()
{
    // Hands over ownership: release() makes the factory's pointer give up the mesh, and the new
    // pointer takes charge of it. The cast holds because this factory makes MeshObject instances.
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
        // The placeholder differs from the expected texts, which open with "o part", so a failed
        // write shows up as a readable mismatch.
        if (!MeshObjectWriter::write(mesh, "part", m_folder.file(file).c_str()))
            return "<not written>";
        return fileText(m_folder.file(file));
    }

    // Expects the write of `mesh` as `file` to fail with one error, naming the file and `reason`.
    void expectRefused(const MeshObject& mesh, const char* objectName, const std::string& file,
                       const std::string& reason)
    {
        EXPECT_FALSE(MeshObjectWriter::write(mesh, objectName, file.c_str()));
        const std::vector<appleseed_test::CapturedMessage> messages = m_log.messages();
        // ASSERT guards the access to messages[0], but it returns from this helper only: the
        // calling test carries on with its own checks and clean-up.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].m_category, foundation::LogMessage::Error);
        EXPECT_EQ(messages[0].m_message, "failed to write mesh file " + file + ": " + reason + ".");
    }

    // gtest builds a new fixture for every test, so a listing of the folder shows just what the
    // current test put there.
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
        // The space is part of the comparison, so "v" does not pick up "vt" or "vn" lines. For "v"
        // the line "v 1 2 3" gives "1 2 3". A line shorter than the keyword is no problem, as
        // compare stops at its end.
        if (line.compare(0, keyword.size() + 1, keyword + " ") == 0)
            lines.push_back(line.substr(keyword.size() + 1));
    }
    return lines;
}

} // namespace

// Every kind of face corner, the base pose only, no tangents or material slots.
TEST_F(MeshObjectWriterTest, WritesElementsAndFacesWithTheirOwnIndices)
{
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
    // The arguments are three vertices, three normals, three texture coordinates and the material.
    // The file counts from 1 and puts the texture coordinate before the normal, so the last
    // corner, with vertex 2, normal 1 and texture coordinate 2, becomes "3/3/2".
    mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 1, 0, 1, 2, 0));
    // Without normals the second slash goes too: vertex 0 with texture coordinate 2 is "1/3".
    mesh->push_triangle(Triangle(0, 2, 3, None, None, None, 2, 1, 0, 1));
    // The seventh argument is the material, so this triangle has no texture coordinates. The empty
    // place between the slashes must stay, as in "2//2", or a reader would take the normal for a
    // texture coordinate.
    mesh->push_triangle(Triangle(1, 2, 3, 1, 1, 0, 0));
    mesh->push_triangle(Triangle(3, 2, 1));
    // The poses differ from the base values, so a writer that took them by mistake would change
    // the "v" and "vn" lines expected below.
    mesh->set_motion_segment_count(1);
    for (size_t i = 0; i < 4; ++i)
        mesh->set_vertex_pose(i, 0, GVector3(7.0f));
    mesh->set_vertex_normal_pose(0, 0, GVector3(0.0f, 1.0f, 0.0f));

    // The groups come out as positions, texture coordinates, normals and faces, although the
    // normals were pushed before the texture coordinates.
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
    EXPECT_EQ(m_log.texts(), std::vector<std::string>());
    // The full listing also shows that no temporary file remains after a successful write.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"mesh.obj"});
}

TEST_F(MeshObjectWriterTest, WritesAnEmptyMeshAsItsNameAlone)
{
    // A mesh without elements is not an error; the name line is still written.
    EXPECT_EQ(written(*makeMesh()), "o part\n");
}

// Upper-case extensions are the same format, and an existing file is replaced whole.
TEST_F(MeshObjectWriterTest, ReplacesAnExistingFileOfAnyCaseOfExtension)
{
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    // The old content is 100 characters and the new text 15, so a write over the old bytes without
    // truncation would leave a tail of x. The unnamed stream closes at the end of the statement,
    // before the mesh is written.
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
    const char* text;
};

class MeshObjectWriterNumbers : public MeshObjectWriterTest,
                                public testing::WithParamInterface<NumberCase>
{
};

// Values are rounded to nine significant digits, then trailing zeros after the point go: 2 to the
// -27 rounds to 7.45058060e-09 and is written as 7.4505806e-09. In fixed notation, digits past the
// ninth become zeros, so 2 to the 63, 9223372036854775808, gives 9223372040000000000. The
// LastFixed and Scientific pairs mark where the notation changes at either end. Infinities and NaN
// are written as words, not refused.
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
    // The value stands first on its "v" line and last on the "vt" and "vn" lines, so both the
    // separator after it and the line end after it are covered.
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
    // 1e-45 still rounds to the smallest subnormal and 1e38 is the last power of ten below the
    // largest float. The neighbours one step to either side catch a notation or digit count chosen
    // wrongly right at a power of ten.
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
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(24);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
    while (values.size() < 300000)
    {
        // Drawing bit patterns rather than values spreads the floats over all exponents; a uniform
        // range of values would hold hardly any small ones. About one pattern in 256 is an
        // infinity or NaN and is dropped.
        const std::uint32_t word = bits(random);
        float value;
        std::memcpy(&value, &word, sizeof(value));
        if (std::isfinite(value))
            values.push_back(value);
    }
    // The loop below takes three values per vertex and would read past the end of an uneven list.
    // 300000 divides by three, so this adds nothing until that number changes.
    while (values.size() % 3 != 0)
        values.push_back(1.0f);

    auto_release_ptr<MeshObject> mesh = makeMesh();
    for (size_t i = 0; i < values.size(); i += 3)
        mesh->push_vertex(GVector3(values[i], values[i + 1], values[i + 2]));
    const std::string text = written(*mesh);
    // 2 << 20 is 2097152 bytes, enough for the text to cross from one block into the next.
    ASSERT_GT(text.size(), size_t(2) << 20);

    std::vector<std::string> numbers;
    for (const std::string& line : linesOf(text, "v"))
    {
        std::istringstream stream(line);
        for (std::string number; stream >> number;)
            numbers.push_back(number);
    }
    // Must stop the test on a mismatch, since the loop below pairs numbers[i] with values[i].
    ASSERT_EQ(numbers.size(), values.size());
    size_t mismatches = 0;
    size_t unfit = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const std::string& number = numbers[i];
        float back = 0.0f;
        // from_chars ignores the locale, and comparing its end pointer catches characters left
        // over after the number. The bits are compared because == would accept 0 for -0.
        const std::from_chars_result result =
            std::from_chars(number.data(), number.data() + number.size(), back);
        if (result.ptr != number.data() + number.size() ||
            std::memcmp(&back, &values[i], sizeof(float)) != 0)
        {
            // Every mismatch is counted but only the first ten are printed, so a broken format
            // does not flood the output; the total is checked at the end.
            if (++mismatches <= 10)
                ADD_FAILURE() << values[i] << " written as " << number;
        }
        const float magnitude = std::fabs(values[i]);
        if (magnitude >= 1e-7f && magnitude < 1e19f)
        {
            const size_t point = number.find('.');
            const size_t start = number[0] == '-' ? 1 : 0;
            // The sign is not a digit: "-123456.789" has its point at position 7 and starts at 1,
            // which gives 6 integer digits and 3 decimals. The limit of 15 decimals is reached
            // near 1e-7, where six zeros precede nine digits.
            const size_t integerDigits =
                (point == std::string::npos ? number.size() : point) - start;
            const size_t decimals = point == std::string::npos ? 0 : number.size() - point - 1;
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
    // The first number is long enough to be grouped, the second needs a decimal point and the
    // third takes scientific notation, so each could show the locale in its own way.
    mesh->push_vertex(GVector3(1234567.0f, 0.5f, -2.0e-9f));
    // Index 0 is below the vertex count of 1, so these triangles pass the index check even though
    // their corners coincide.
    for (size_t i = 0; i < 1234; ++i)
        mesh->push_triangle(Triangle(0, 0, 0));
    // Written before the locale is switched, to serve as the reference for the second write. That
    // one uses another file name.
    const std::string classic = written(*mesh);
    const test_locale::GlobalLocale locale(
        std::locale(std::locale::classic(), new test_locale::GroupingNumpunct));
    EXPECT_EQ(written(*mesh, "other.obj"), classic);
    EXPECT_EQ(linesOf(classic, "v"), std::vector<std::string>{"1234567 0.5 -1.99999994e-09"});
    EXPECT_EQ(linesOf(classic, "f").back(), "1 1 1");
}

namespace
{

// `reason` is the end of the logged message without its full stop, which expectRefused adds.
// `objectName` may be null.
struct RefusalCase
{
    const char* name;
    const char* objectName;
    const char* file;
    const char* reason;
};

class MeshObjectWriterRefusals : public MeshObjectWriterTest,
                                 public testing::WithParamInterface<RefusalCase>
{
};

// The extension runs from the last dot, and a name that merely starts with a dot has none, so
// ".obj" is refused with an empty extension. Line breaks in the object name are refused because
// the name ends up on a line of its own: "a\nv 1 2 3" would add a vertex to the file.
const RefusalCase RefusalCases[] = {
    {"BinaryMesh", "part", "mesh.binarymesh", "unknown file extension \".binarymesh\""},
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
    // The mesh itself can be written, so a refusal can only come from the name or file in the row.
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    expectRefused(*mesh, GetParam().objectName, m_folder.file(GetParam().file), GetParam().reason);
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterRefusals, testing::ValuesIn(RefusalCases),
                         TestUtils::CaseName());

TEST_F(MeshObjectWriterTest, RefusesANullFileName)
{
    // Does not use expectRefused, since there is no file name to quote and the message has a
    // shorter form.
    EXPECT_FALSE(MeshObjectWriter::write(*makeMesh(), "part", nullptr));
    EXPECT_EQ(m_log.texts(), std::vector<std::string>{"failed to write mesh file: no file name."});
}

namespace
{

// A triangle may lack normals or texture coordinates only as a whole. Once one of the three
// indices is set, None in another corner counts as an index out of range, which is why the
// partly-None rows report 4294967295.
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
    // A valid triangle comes first, so the "triangle 1" in the messages shows that triangles are
    // counted from 0 and that the check goes on past the first.
    mesh->push_triangle(Triangle(0, 1, 2, 0, 1, 0, 0, 0, 0, 0));
    mesh->push_triangle(GetParam().triangle);
    expectRefused(*mesh, "part", m_folder.file("mesh.obj"), GetParam().reason);
    // An empty folder shows that the indices were checked before any output was opened, temporary
    // files included.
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
    // The system's own text for the error, as the platform's C library words it.
    const char* reason;
};

class MeshObjectWriterUnwritablePlaces : public MeshObjectWriterTest,
                                         public testing::WithParamInterface<PlaceCase>
{
};

// The writer does not create missing folders, and it refuses a folder as its target even when the
// name ends in ".obj".
const PlaceCase PlaceCases[] = {
    {"MissingFolder", "absent/mesh.obj", "No such file or directory"},
    {"BelowAFile", "file/mesh.obj", "Not a directory"},
    {"AFolder", "dir.obj", "Is a directory"},
};

} // namespace

TEST_P(MeshObjectWriterUnwritablePlaces, LeaveWhatWasThereAlone)
{
    // All rows get the same two entries, whichever they use, so one set of checks afterwards fits
    // them all.
    std::ofstream(m_folder.file("file")) << "kept";
    std::filesystem::create_directory(m_folder.file("dir.obj"));
    auto_release_ptr<MeshObject> mesh = makeMesh();
    mesh->push_vertex(GVector3(1.0f, 2.0f, 3.0f));
    expectRefused(*mesh, "part", m_folder.file(GetParam().file), GetParam().reason);
    EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"dir.obj", "file"}));
    EXPECT_EQ(fileText(m_folder.file("file")), "kept");
    // A temporary file must not be left inside the folder that was named as the target either.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.file("dir.obj")));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshObjectWriterUnwritablePlaces, testing::ValuesIn(PlaceCases),
                         TestUtils::CaseName());

// A write that fails part way (here at a file size limit) leaves neither a partial file nor its
// temporary one, and the file that was there before unchanged.
TEST_F(MeshObjectWriterTest, FailingPartWayLeavesThePreviousFileWhole)
{
    // Every vertex line takes at least 13 bytes, as in "v 0 0.5 0.25" with its line end, so the
    // text passes 130000 bytes and runs far beyond the limit of 4096 set below.
    auto_release_ptr<MeshObject> mesh = makeMesh();
    for (int i = 0; i < 10000; ++i)
        mesh->push_vertex(GVector3(float(i), 0.5f, 0.25f));
    const std::string file = m_folder.file("mesh.obj");
    std::ofstream(file) << "previous";

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges. The limit holds for the whole process, so nothing else should
    // write large files meanwhile.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error the
    // writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    expectRefused(*mesh, "part", file, "File too large");
    // Reached even when expectRefused fails, since its ASSERT returns only from the helper.
    // Without this the low limit would carry over into later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"mesh.obj"});
    // The old content survives only if the new text is kept apart from this file until it is
    // complete.
    EXPECT_EQ(fileText(file), "previous");
}
