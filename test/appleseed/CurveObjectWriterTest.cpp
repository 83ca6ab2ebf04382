/*
 * Checks the writer of binary curve files by reading the files back. Each test fills a curve
 * object with linear segments, windows of four points or both, writes it below a directory of its
 * own, and compares blocks, strands, raw bytes or the file size with what the object should give.
 * The file is a 13-byte header followed by at most one block per kind of segment, linear before
 * Bezier. A failing write must return false and log one error.
 */
#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CurveFileReader.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using foundation::auto_release_ptr;
using foundation::Color3f;
using foundation::CurveBasis;
using renderer::Curve1Type;
using renderer::Curve3Type;
using renderer::CurveObject;
using renderer::CurveObjectWriter;
using renderer::GVector3;
using TestUtils::CurveBlock;
using TestUtils::CurveFileReader;
using TestUtils::expectStrands;
using TestUtils::Strand;
using TestUtils::strandOf;

namespace
{

// A curve object of `basis` with `count1` linear segments and `count3` windows whose values all
// differ, enough of them to fill the writer's buffer several times.
auto_release_ptr<CurveObject> make_curves(const CurveBasis basis, const size_t count1,
                                          const size_t count3)
{
    auto_release_ptr<CurveObject> curves =
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray());
    // Set before the windows go in, because push_curve3() converts each one from this basis.
    curves->push_basis(basis);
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
        // A seventh has no finite binary form, so a value that lost digits on its way to the file
        // would differ. From i = 8 on f is above 1, which puts some opacities and colours outside
        // 0 to 1.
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

class CurveObjectWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directory.
        m_root = std::filesystem::temp_directory_path() /
                 ("curveobjectwriter_test_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root);
    }

    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path m_root;
};

} // namespace

TEST_F(CurveObjectWriterTest, WritesEachSegmentAsAStrandOfItsStoredPoints)
{
    // B-spline windows are stored converted to Bezier form: the file must hold the stored form.
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::BSpline, 300, 700);
    const std::filesystem::path path = m_root / "hair.binarycurve";
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));

    CurveFileReader reader(path);
    const std::vector<CurveBlock> blocks = reader.read();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].basis, int(CurveBasis::Linear));
    EXPECT_EQ(blocks[1].basis, int(CurveBasis::Bezier));
    std::vector<Strand> linear;
    for (size_t i = 0; i < curves->get_curve1_count(); ++i)
        linear.push_back(strandOf(curves->get_curve1(i)));
    std::vector<Strand> bezier;
    for (size_t i = 0; i < curves->get_curve3_count(); ++i)
        bezier.push_back(strandOf(curves->get_curve3(i)));
    expectStrands(blocks[0], linear);
    expectStrands(blocks[1], bezier);

    // The header and the first block's head, byte for byte: "BINARYCURVE", version 1, basis 1,
    // 300 strands, 2 vertices.
    const std::vector<unsigned char> head(reader.bytes().begin(), reader.bytes().begin() + 22);
    // Numbers are little-endian: 300 strands are 44 + 1 x 256, hence 44, 1, 0, 0. The 22 bytes are
    // 11 letters, 2 for the version, 1 for the basis, 4 for the strand count and 4 for the first
    // strand's vertex count.
    const std::vector<unsigned char> expected_head = {
        'B', 'I', 'N', 'A', 'R', 'Y', 'C', 'U', 'R', 'V', 'E', 1, 0, 1, 44, 1, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(head, expected_head);
}

TEST_F(CurveObjectWriterTest, WritesOnlyTheKindsOfSegmentsTheObjectHolds)
{
    struct Row
    {
        size_t count1;
        size_t count3;
        // The basis number of each expected block, in file order: 1 is linear, 2 is Bezier.
        std::vector<int> bases;
    };
    for (const Row& row : {Row{0, 0, {}}, Row{3, 0, {1}}, Row{0, 2, {2}}})
    {
        // The object's own basis is Catmull-Rom, yet no block carries its number 4: a block's
        // basis follows from the kind of segment in it.
        auto_release_ptr<CurveObject> curves =
            make_curves(CurveBasis::CatmullRom, row.count1, row.count3);
        const std::filesystem::path path = m_root / "curves.binarycurve";
        ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));
        CurveFileReader reader(path);
        std::vector<int> bases;
        for (const CurveBlock& block : reader.read())
            bases.push_back(block.basis);
        EXPECT_EQ(bases, row.bases) << row.count1 << " and " << row.count3 << " segments";
        // The empty object gives the header alone.
        if (row.bases.empty())
        {
            EXPECT_EQ(reader.bytes().size(), 13u);
        }
    }
}

TEST_F(CurveObjectWriterTest, ReplacesAnExistingFile)
{
    const std::filesystem::path path = m_root / "old.binarycurve";
    // The temporary stream closes at the end of this statement, so the 1000 bytes are in the file
    // before the writer opens it. The new file is 86 bytes; anything left of the old one would
    // show in the size.
    std::ofstream(path) << std::string(1000, 'x');
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Linear, 1, 0);
    ASSERT_TRUE(CurveObjectWriter::write(curves.ref(), path.c_str()));
    // Header, block head, vertex count, 2 x (3 + 1 + 1 + 3) floats.
    EXPECT_EQ(std::filesystem::file_size(path), 13u + 5u + 4u + 64u);
}

TEST_F(CurveObjectWriterTest, FailsWithAnErrorForAPathItCannotWrite)
{
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Bezier, 1, 1);
    // These strings own the text that the rows point to with c_str(), so they must live as long as
    // the rows.
    const std::string missing_dir = (m_root / "missing" / "hair.binarycurve").string();
    const std::string a_directory = m_root.string();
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
        // Made anew for each row, so that the count of one message covers this row's write alone.
        appleseed_test::GlobalLogCapture capture;
        EXPECT_FALSE(CurveObjectWriter::write(curves.ref(), row.path));
        const std::vector<appleseed_test::CapturedMessage> messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].m_category, foundation::LogMessage::Error);
        EXPECT_EQ(messages[0].m_message, row.message);
    }
    EXPECT_FALSE(std::filesystem::exists(m_root / "missing"));
}

TEST_F(CurveObjectWriterTest, RemovesTheFileWhenAWriteFails)
{
    // /dev/full takes the open and refuses every write.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The writer opens the device through the link, so removing the path on failure deletes the
    // link and leaves the device alone.
    const std::filesystem::path link = m_root / "full.binarycurve";
    std::filesystem::create_symlink("/dev/full", link);
    auto_release_ptr<CurveObject> curves = make_curves(CurveBasis::Bezier, 0, 1);
    appleseed_test::GlobalLogCapture capture;
    // The whole file would be 13 + 5 + 4 + 4 x 32 = 150 bytes, few enough to sit in a buffer, so
    // the error may not appear until the data is flushed. The result has to cover that as well.
    EXPECT_FALSE(CurveObjectWriter::write(curves.ref(), link.c_str()));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"failed to write curve file " + link.string() +
                                       ": No space left on device."});
    // is_symlink() looks at the link itself, where exists() would follow it to the device.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}
