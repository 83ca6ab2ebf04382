#ifndef VORNAPPLESEED_TEST_CURVE_FILE_READER_H
#define VORNAPPLESEED_TEST_CURVE_FILE_READER_H

// A reader of appleseed's .binarycurve files (versions 1 and 2) written on the file format's own
// terms, a model of how appleseed's reader turns a file into segments, and the exact comparison
// of segments with a curve object's stored ones. Like TestFolder.h it needs nothing of the
// project (the segment accessors it calls are templates), so that the bundled appleseed layer's
// tests share it with the library's.

#include "BinaryFileBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace TestUtils
{

// A strand as the file holds it, or a segment cut from one: its points' values in the file's
// order.
struct Strand
{
    std::vector<float> positions;
    std::vector<float> widths;
    std::vector<float> opacities;
    std::vector<float> colors;

    size_t pointCount() const { return widths.size(); }
};

struct CurveBlock
{
    int basis;
    std::vector<Strand> strands;
};

// Reads a .binarycurve file byte by byte and little-endian, and fails the test on anything out of
// place: a wrong signature or version, an LZ4 block (version 2) or a curve block cut short, or
// bytes left over.
class CurveFileReader : public BinaryFileReader
{
public:
    explicit CurveFileReader(const std::filesystem::path& path)
        : BinaryFileReader(path, "BINARYCURVE", 1, 2)
    {
    }

    std::vector<CurveBlock> read() const
    {
        ByteReader reader(content());
        std::vector<CurveBlock> blocks;
        while (reader.ok() && !reader.atEnd())
        {
            CurveBlock block;
            block.basis = int(reader.takeUint(1));
            const std::uint32_t strandCount = std::uint32_t(reader.takeUint(4));
            for (std::uint32_t s = 0; reader.ok() && s < strandCount; ++s)
            {
                const std::uint32_t n = std::uint32_t(reader.takeUint(4));
                Strand strand;
                strand.positions = reader.takeFloats(size_t(n) * 3);
                strand.widths = reader.takeFloats(n);
                strand.opacities = reader.takeFloats(n);
                strand.colors = reader.takeFloats(size_t(n) * 3);
                block.strands.push_back(strand);
            }
            blocks.push_back(block);
        }
        EXPECT_TRUE(reader.ok()) << "the file ends inside a block";
        return blocks;
    }
};

// Points first to first + count of `strand`, as a strand of their own.
inline Strand pointsOf(const Strand& strand, const size_t first, const size_t count)
{
    Strand part;
    part.positions.assign(strand.positions.begin() + 3 * first,
                          strand.positions.begin() + 3 * (first + count));
    part.widths.assign(strand.widths.begin() + first, strand.widths.begin() + first + count);
    part.opacities.assign(strand.opacities.begin() + first,
                          strand.opacities.begin() + first + count);
    part.colors.assign(strand.colors.begin() + 3 * first,
                       strand.colors.begin() + 3 * (first + count));
    return part;
}

// The segments, in order, that appleseed's reader pushes for a block, cut from each strand of n
// points by the block's basis: linear (1), n - 1 segments of 2 points (i, i + 1); Bezier (2),
// (n - 1) / 3 windows of 4 points at a step of 3; B-spline (3) and Catmull-Rom (4), n - 3 windows
// of 4 points at a step of 1 (which the object then turns into Bezier form). Points left over
// make no segment.
inline std::vector<Strand> segmentsOf(const CurveBlock& block)
{
    const size_t points = block.basis == 1 ? 2 : 4;
    const size_t step = block.basis == 1 || block.basis > 2 ? 1 : 3;
    std::vector<Strand> segments;
    for (const Strand& strand : block.strands)
    {
        for (size_t first = 0; first + points <= strand.pointCount(); first += step)
        {
            segments.push_back(pointsOf(strand, first, points));
        }
    }
    return segments;
}

// The segments that appleseed's reader makes of the file at `path`, and their basis (as
// appleseed's reader makes a new curve object of every block and keeps the last one, and has no
// object to give for a file without blocks, a file it reads whole holds exactly one block, which
// the test fails without). Fails the test unless the file is of version 2, appleseed's own.
struct ReadSegments
{
    int basis = 0;
    std::vector<Strand> segments;
};

inline ReadSegments readSegments(const std::filesystem::path& path)
{
    const CurveFileReader reader(path);
    EXPECT_EQ(reader.version(), 2);
    const std::vector<CurveBlock> blocks = reader.read();
    EXPECT_EQ(blocks.size(), 1u) << "appleseed's reader reads a file of one block whole";
    if (blocks.empty())
    {
        return ReadSegments();
    }
    return ReadSegments{blocks.back().basis, segmentsOf(blocks.back())};
}

// The strand a stored segment (appleseed's BezierCurve1 or BezierCurve3) stands for, in the file's
// order of values.
template <typename Curve>
Strand strandOf(const Curve& curve)
{
    Strand strand;
    for (size_t i = 0; i < curve.get_control_point_count(); ++i)
    {
        const auto& p = curve.get_control_point(i);
        strand.positions.insert(strand.positions.end(), {p.x, p.y, p.z});
        strand.widths.push_back(curve.get_width(i));
        strand.opacities.push_back(curve.get_opacity(i));
        const auto& c = curve.get_color(i);
        strand.colors.insert(strand.colors.end(), {c.r, c.g, c.b});
    }
    return strand;
}

// Exact comparison, bit for bit (so that -0 and 0, or two NaNs, are told apart or matched as a
// writer must keep them).
inline void expectSameBits(const std::vector<float>& actual, const std::vector<float>& expected,
                           const char* what, const size_t strand)
{
    ASSERT_EQ(actual.size(), expected.size()) << what << " of strand " << strand;
    EXPECT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(float)), 0)
        << what << " of strand " << strand;
}

inline void expectSameStrands(const std::vector<Strand>& actual,
                              const std::vector<Strand>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s)
    {
        expectSameBits(actual[s].positions, expected[s].positions, "positions", s);
        expectSameBits(actual[s].widths, expected[s].widths, "widths", s);
        expectSameBits(actual[s].opacities, expected[s].opacities, "opacities", s);
        expectSameBits(actual[s].colors, expected[s].colors, "colors", s);
    }
}

inline void expectStrands(const CurveBlock& block, const std::vector<Strand>& expected)
{
    expectSameStrands(block.strands, expected);
}

// Whether point i of `a` and point j of `b` are the same, bit for bit, in every value.
inline bool samePoint(const Strand& a, const size_t i, const Strand& b, const size_t j)
{
    return std::memcmp(&a.positions[3 * i], &b.positions[3 * j], 3 * sizeof(float)) == 0 &&
           std::memcmp(&a.widths[i], &b.widths[j], sizeof(float)) == 0 &&
           std::memcmp(&a.opacities[i], &b.opacities[j], sizeof(float)) == 0 &&
           std::memcmp(&a.colors[3 * i], &b.colors[3 * j], 3 * sizeof(float)) == 0;
}

// The content size of the smallest file that appleseed's reader turns into `segments` (all linear
// or all cubic): one block whose strands each run over consecutive segments that share their
// joint point bit for bit, as appleseed's own writer merges them (no file holds less and reads
// back the same). A point takes 8 floats (position, width, opacity, colour), a strand's count 4
// bytes, the block's basis and strand count 5.
inline size_t mergedContentSize(const std::vector<Strand>& segments)
{
    size_t size = 1 + 4;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const size_t n = segments[i].pointCount();
        const bool joins =
            i > 0 && samePoint(segments[i - 1], segments[i - 1].pointCount() - 1, segments[i], 0);
        size += joins ? 32 * (n - 1) : 4 + 32 * n;
    }
    return size;
}

// The stored segments of `object` (appleseed's CurveObject), of the kind it holds: linear ones,
// else cubic ones.
template <typename CurveObject>
std::vector<Strand> storedSegments(const CurveObject& object)
{
    std::vector<Strand> segments;
    for (size_t i = 0; i < object.get_curve1_count(); ++i)
    {
        segments.push_back(strandOf(object.get_curve1(i)));
    }
    for (size_t i = 0; i < object.get_curve3_count(); ++i)
    {
        segments.push_back(strandOf(object.get_curve3(i)));
    }
    return segments;
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_CURVE_FILE_READER_H
