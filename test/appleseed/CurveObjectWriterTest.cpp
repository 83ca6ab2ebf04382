#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CaseName.h"
#include "CurveFileReader.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using foundation::auto_release_ptr;
using foundation::Color3f;
using foundation::CurveBasis;
using renderer::Curve1Type;
using renderer::Curve3Type;
using renderer::CurveObject;
using renderer::CurveObjectWriter;
using renderer::GVector3;
using TestUtils::appleseedFileSize;
using TestUtils::CurveBlock;
using TestUtils::CurveFileReader;
using TestUtils::expectSameStrands;
using TestUtils::fileText;
using TestUtils::readSegments;
using TestUtils::storedSegments;

namespace
{

using TestUtils::operator<<;

auto_release_ptr<CurveObject> make_object(const CurveBasis basis)
{
    auto_release_ptr<CurveObject> curves =
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray());
    curves->push_basis(basis);
    return curves;
}

// A curve object of `basis` with `count1` linear segments and `count3` windows whose values all
// differ (so that none joins the next), enough of them to fill several LZ4 blocks.
auto_release_ptr<CurveObject> make_curves(const CurveBasis basis, const size_t count1,
                                          const size_t count3)
{
    auto_release_ptr<CurveObject> curves = make_object(basis);
    for (size_t i = 0; i < count1; ++i)
    {
        const float f = float(i);
        const GVector3 ends[2] = {GVector3(f, -f, 0.5f), GVector3(f + 0.25f, 1.0f, -0.0f)};
        const float widths[2] = {0.01f * f, 0.02f};
        const float opacities[2] = {1.0f, 0.5f};
        const Color3f colors[2] = {Color3f(0.1f, 0.2f, 0.3f), Color3f(f, 0.0f, 1.0f)};
        curves->push_curve1(Curve1Type(ends, widths, opacities, colors));
    }
    for (size_t i = 0; i < count3; ++i)
    {
        const float f = float(i) / 7.0f;
        const GVector3 points[4] = {GVector3(f, 0.0f, 1.0f), GVector3(f + 1.0f, 2.0f, 0.0f),
                                    GVector3(3.0f, f, -1.0f), GVector3(4.0f, 0.0f, f * f)};
        const float widths[4] = {0.1f + f, 0.2f, 0.3f, 0.4f};
        const float opacities[4] = {1.0f, 0.75f, f, 0.25f};
        const Color3f colors[4] = {Color3f(f), Color3f(0.5f), Color3f(0.25f, f, 0.0f),
                                   Color3f(1.0f)};
        curves->push_curve3(Curve3Type(points, widths, opacities, colors));
    }
    return curves;
}

// The whole file, exactly as appleseed's reader sees it: version 2, one block of `basis`, the
// object's stored segments when cut by that basis, and the size appleseed's own writer gives the
// same content.
void expect_read_back_whole(const std::filesystem::path& path, const CurveObject& curves,
                            const CurveBasis basis)
{
    const CurveFileReader reader(path);
    EXPECT_EQ(reader.version(), 2);
    const TestUtils::ReadSegments read = readSegments(path);
    EXPECT_EQ(read.basis, int(basis));
    expectSameStrands(read.segments, storedSegments(curves));
    EXPECT_EQ(reader.bytes().size(), appleseedFileSize(13, reader.content()));
}

} // namespace

// B-spline windows are stored converted to Bezier form: the file holds them so, labelled Bezier, in
// LZ4 blocks of 256 KiB of content each.
TEST(CurveObjectWriterTest, WritesTheStoredFormInLZ4Blocks)
{
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::BSpline, 0, 7000);
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("hair.binarycurve");
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));
    expect_read_back_whole(path, curves.ref(), CurveBasis::Bezier);

    // A strand per window: 4 bytes and 4 points of 8 floats each.
    const CurveFileReader reader(path);
    ASSERT_EQ(reader.content().size(), 5u + 7000u * (4u + 4u * 32u));
    const std::vector<size_t> expected_blocks = {262144, 262144, 262144, 137573};
    EXPECT_EQ(reader.lz4BlockSizes(), expected_blocks);

    // The head, then the first LZ4 block's content size, little-endian.
    const std::vector<unsigned char> head(reader.bytes().begin(), reader.bytes().begin() + 21);
    const std::vector<unsigned char> expected_head = {
        'B', 'I', 'N', 'A', 'R', 'Y', 'C', 'U', 'R', 'V', 'E', 2, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(head, expected_head);
    // The content starts with the block's basis (Bezier) and strand count.
    const std::vector<unsigned char> block_head(reader.content().begin(),
                                                reader.content().begin() + 5);
    EXPECT_EQ(block_head, (std::vector<unsigned char>{2, 0x58, 0x1B, 0, 0}));
}

namespace
{

// A control point of a hand-made segment.
struct Point
{
    float x, y, z;
    float width;
    float opacity;
    float grey;
};

struct JoinCase
{
    const char* name;
    CurveBasis basis;
    // Of 2 points each (linear segments) or 4 (cubic windows, pushed as they are: Bezier).
    std::vector<std::vector<Point>> segments;
    // What the file must hold: the block's basis and each strand's point count.
    CurveBasis block_basis;
    std::vector<size_t> strand_points;
};

class CurveObjectWriterJoins : public testing::TestWithParam<JoinCase>
{
};

const Point A{0.0f, 0.0f, 0.0f, 0.1f, 1.0f, 0.5f};
const Point B{1.0f, 0.0f, 0.0f, 0.1f, 1.0f, 0.5f};
const Point C{1.0f, 1.0f, 0.0f, 0.05f, 0.5f, 0.25f};
const Point D{2.0f, 1.0f, 1.0f, 0.0f, 0.25f, 1.0f};
const Point E{3.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f};
const Point F{4.0f, 2.0f, 0.5f, 0.0f, 0.0f, 0.0f};
const Point G{5.0f, 3.0f, 0.5f, 0.0f, 0.0f, 1.0f};

// B, but for one value.
Point b_with(float Point::*member, const float value)
{
    Point p = B;
    p.*member = value;
    return p;
}

const float NotANumber = std::numeric_limits<float>::quiet_NaN();

const JoinCase JoinCases[] = {
    {"LinearPolyline", CurveBasis::Linear, {{A, B}, {B, C}, {C, D}}, CurveBasis::Linear, {4}},
    {"LinearBreak", CurveBasis::Linear, {{A, B}, {C, D}, {D, E}}, CurveBasis::Linear, {2, 3}},
    {"BezierJoined", CurveBasis::Bezier, {{A, B, C, D}, {D, E, F, G}}, CurveBasis::Bezier, {7}},
    {"BezierApart", CurveBasis::Bezier, {{A, B, C, D}, {E, F, G, A}}, CurveBasis::Bezier, {4, 4}},
    // Windows that share their end points' positions but not all values stay apart.
    {"WidthDiffers",
     CurveBasis::Linear,
     {{A, B}, {b_with(&Point::width, 0.2f), C}},
     CurveBasis::Linear,
     {2, 2}},
    {"OpacityDiffers",
     CurveBasis::Linear,
     {{A, B}, {b_with(&Point::opacity, 0.5f), C}},
     CurveBasis::Linear,
     {2, 2}},
    {"ColourDiffers",
     CurveBasis::Linear,
     {{A, B}, {b_with(&Point::grey, 0.75f), C}},
     CurveBasis::Linear,
     {2, 2}},
    // Equal as numbers, not as bits: one file point cannot stand for both.
    {"NegativeZero",
     CurveBasis::Linear,
     {{A, b_with(&Point::y, 0.0f)}, {b_with(&Point::y, -0.0f), C}},
     CurveBasis::Linear,
     {2, 2}},
    // The same bits, though not equal as numbers.
    {"NotANumber",
     CurveBasis::Linear,
     {{A, b_with(&Point::z, NotANumber)}, {b_with(&Point::z, NotANumber), C}},
     CurveBasis::Linear,
     {3}},
    // The block's basis is that of the segments held, not the object's.
    {"CubicInALinearObject",
     CurveBasis::Linear,
     {{A, B, C, D}, {D, E, F, G}},
     CurveBasis::Bezier,
     {7}},
    {"LinearInACubicObject", CurveBasis::CatmullRom, {{A, B}, {B, C}}, CurveBasis::Linear, {3}},
    // An empty object is one block of no strands.
    {"EmptyLinear", CurveBasis::Linear, {}, CurveBasis::Linear, {}},
    {"EmptyBSpline", CurveBasis::BSpline, {}, CurveBasis::Bezier, {}},
    {"EmptyWithoutBasis", CurveBasis(), {}, CurveBasis::Bezier, {}},
};

} // namespace

TEST_P(CurveObjectWriterJoins, JoinExactlyJoiningSegmentsIntoOneStrand)
{
    const JoinCase& c = GetParam();
    auto_release_ptr<CurveObject> curves = make_object(c.basis);
    for (const std::vector<Point>& segment : c.segments)
    {
        GVector3 points[4];
        float widths[4];
        float opacities[4];
        Color3f colors[4];
        for (size_t i = 0; i < segment.size(); ++i)
        {
            points[i] = GVector3(segment[i].x, segment[i].y, segment[i].z);
            widths[i] = segment[i].width;
            opacities[i] = segment[i].opacity;
            colors[i] = Color3f(segment[i].grey);
        }
        if (segment.size() == 2)
            curves->push_curve1(Curve1Type(points, widths, opacities, colors));
        else
            curves->push_curve3(Curve3Type(points, widths, opacities, colors));
    }

    const TestUtils::TestFolder folder;
    const std::string path = folder.file("curves.binarycurve");
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));
    expect_read_back_whole(path, curves.ref(), c.block_basis);

    const std::vector<CurveBlock> blocks = CurveFileReader(path).read();
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<size_t> strand_points;
    for (const TestUtils::Strand& strand : blocks[0].strands)
        strand_points.push_back(strand.pointCount());
    EXPECT_EQ(strand_points, c.strand_points);
    // Basis, strand count, then per strand its count and 8 floats a point.
    size_t content = 5;
    for (const size_t n : c.strand_points)
        content += 4 + 32 * n;
    EXPECT_EQ(CurveFileReader(path).content().size(), content);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveObjectWriterJoins, testing::ValuesIn(JoinCases),
                         TestUtils::CaseName());

TEST(CurveObjectWriterTest, ReplacesAnExistingFile)
{
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("old.binarycurve");
    std::ofstream(path) << std::string(1000, 'x');
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Linear, 1, 0);
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));
    // Block head, vertex count, 2 x (3 + 1 + 1 + 3) floats, in one LZ4 block.
    const CurveFileReader reader(path);
    EXPECT_EQ(reader.content().size(), 5u + 4u + 64u);
    EXPECT_EQ(std::filesystem::file_size(path), appleseedFileSize(13, reader.content()));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.binarycurve"});
}

TEST(CurveObjectWriterTest, FailsWithAnErrorForAPathItCannotWrite)
{
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Bezier, 0, 1);
    const TestUtils::TestFolder folder;
    const std::string missing_dir = folder.file("missing/hair.binarycurve");
    const std::string a_directory = folder.path().string();
    struct Row
    {
        const char* path;
        const std::string message;
    };
    const Row rows[] = {
        {missing_dir.c_str(),
         "failed to write curve file " + missing_dir + ": No such file or directory."},
        {a_directory.c_str(), "failed to write curve file " + a_directory + ": Is a directory."},
        {nullptr, "failed to write curve file: no file path."},
    };
    for (const Row& row : rows)
    {
        appleseed_test::GlobalLogCapture capture;
        EXPECT_FALSE(CurveObjectWriter::write(curves.ref(), row.path));
        const std::vector<appleseed_test::CapturedMessage> messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].m_category, foundation::LogMessage::Error);
        EXPECT_EQ(messages[0].m_message, row.message);
    }
    // Nothing left behind, not even the temporary file.
    EXPECT_EQ(folder.entries(), std::vector<std::string>());
}

// The file takes the link's place: what the link pointed at (/dev/full, which refuses every write)
// is not written.
TEST(CurveObjectWriterTest, ReplacesASymbolicLinkByTheFile)
{
    const TestUtils::TestFolder folder;
    const std::filesystem::path link = folder.file("full.binarycurve");
    std::filesystem::create_symlink("/dev/full", link);
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Bezier, 0, 1);
    appleseed_test::GlobalLogCapture capture;
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), link.c_str()));
    EXPECT_EQ(capture.texts(), std::vector<std::string>());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    expect_read_back_whole(link, curves.ref(), CurveBasis::Bezier);
}

namespace
{

struct RefusalCase
{
    const char* name;
    size_t count1;
    size_t count3;
    // The limit of the size of files written, 0 for none.
    rlim_t file_size_limit;
    // The error after "failed to write curve file <path>: ".
    const char* reason;
};

class CurveObjectWriterRefusals : public testing::TestWithParam<RefusalCase>
{
};

const RefusalCase RefusalCases[] = {
    // No file holds both kinds: appleseed's reader would keep one block of the two.
    {"BothKinds", 2, 3, 0, "2 linear and 3 cubic segments, which no single file can hold"},
    // A write that fails part way, here at a file size limit.
    {"FailingPartWay", 0, 7000, 4096, "File too large"},
};

} // namespace

// A refused write leaves neither a partial file nor its temporary one, and the file that was there
// before unchanged.
TEST_P(CurveObjectWriterRefusals, LeaveThePreviousFileWhole)
{
    auto_release_ptr<CurveObject> curves =
        make_curves(CurveBasis::Bezier, GetParam().count1, GetParam().count3);
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("hair.binarycurve");
    std::ofstream(path) << "previous";

    appleseed_test::GlobalLogCapture capture;
    std::optional<appleseed_test::FileSizeLimit> limit;
    if (GetParam().file_size_limit > 0)
    {
        limit.emplace(GetParam().file_size_limit);
        ASSERT_TRUE(limit->ok());
    }
    EXPECT_FALSE(CurveObjectWriter::write(curves.ref(), path.c_str()));
    limit.reset();
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"failed to write curve file " + path +
                                                        ": " + GetParam().reason + "."});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"hair.binarycurve"});
    EXPECT_EQ(fileText(path), "previous");
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveObjectWriterRefusals, testing::ValuesIn(RefusalCases),
                         TestUtils::CaseName());

// appleseed's earlier, plain version, which the tests' reader keeps reading: a file made by hand of
// one linear block of one strand of 2 points.
TEST(CurveFileReaderTest, ReadsVersion1)
{
    std::vector<unsigned char> bytes = {'B', 'I', 'N', 'A', 'R', 'Y', 'C', 'U', 'R', 'V', 'E',
                                        1,   0,   1,   1,   0,   0,   0,   2,   0,   0,   0};
    // Positions (1, 2, 3) and (4, 5, 6), widths, opacities, colours: the floats 1 to 16.
    for (int i = 1; i <= 16; ++i)
    {
        const float value = float(i);
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    }
    const TestUtils::TestFolder folder;
    const std::string path = folder.file("old.binarycurve");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const CurveFileReader reader(path);
    EXPECT_EQ(reader.version(), 1);
    const std::vector<CurveBlock> blocks = reader.read();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].basis, 1);
    ASSERT_EQ(blocks[0].strands.size(), 1u);
    const TestUtils::Strand& strand = blocks[0].strands[0];
    EXPECT_EQ(strand.positions, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(strand.widths, (std::vector<float>{7, 8}));
    EXPECT_EQ(strand.opacities, (std::vector<float>{9, 10}));
    EXPECT_EQ(strand.colors, (std::vector<float>{11, 12, 13, 14, 15, 16}));
}
