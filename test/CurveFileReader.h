#ifndef VORNAPPLESEED_TEST_CURVE_FILE_READER_H
#define VORNAPPLESEED_TEST_CURVE_FILE_READER_H

// A reader of appleseed's .binarycurve files (version 1) written on the file format's own terms,
// and the exact comparison of what it reads with a curve object's stored segments. Like
// TestFolder.h it needs nothing of the project (the segment accessors it calls are templates), so
// that the bundled appleseed layer's tests share it with the library's.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestUtils
{

// A strand as the file holds it.
struct Strand
{
    std::vector<float> positions;
    std::vector<float> widths;
    std::vector<float> opacities;
    std::vector<float> colors;
};

struct CurveBlock
{
    int basis;
    std::vector<Strand> strands;
};

// Reads a version 1 .binarycurve file byte by byte and little-endian, and fails the test on
// anything out of place: a wrong signature or version, a block cut short, or bytes left over.
class CurveFileReader
{
public:
    explicit CurveFileReader(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    const std::vector<unsigned char>& bytes() const { return m_bytes; }

    std::vector<CurveBlock> read()
    {
        std::vector<CurveBlock> blocks;
        EXPECT_EQ(takeText(11), "BINARYCURVE");
        EXPECT_EQ(takeUint(2), 1u);
        while (m_ok && m_position < m_bytes.size())
        {
            CurveBlock block;
            block.basis = int(takeUint(1));
            const std::uint32_t strandCount = std::uint32_t(takeUint(4));
            for (std::uint32_t s = 0; m_ok && s < strandCount; ++s)
            {
                const std::uint32_t n = std::uint32_t(takeUint(4));
                Strand strand;
                strand.positions = takeFloats(size_t(n) * 3);
                strand.widths = takeFloats(n);
                strand.opacities = takeFloats(n);
                strand.colors = takeFloats(size_t(n) * 3);
                block.strands.push_back(strand);
            }
            blocks.push_back(block);
        }
        EXPECT_TRUE(m_ok) << "the file ends inside a block";
        return blocks;
    }

private:
    bool available(const size_t count)
    {
        m_ok = m_ok && m_bytes.size() - m_position >= count;
        return m_ok;
    }

    std::string takeText(const size_t count)
    {
        if (!available(count))
        {
            return "";
        }
        const std::string text(m_bytes.begin() + m_position, m_bytes.begin() + m_position + count);
        m_position += count;
        return text;
    }

    std::uint64_t takeUint(const size_t count)
    {
        if (!available(count))
        {
            return 0;
        }
        std::uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
        {
            value |= std::uint64_t(m_bytes[m_position + i]) << (8 * i);
        }
        m_position += count;
        return value;
    }

    std::vector<float> takeFloats(const size_t count)
    {
        std::vector<float> values;
        for (size_t i = 0; m_ok && i < count; ++i)
        {
            const std::uint32_t bits = std::uint32_t(takeUint(4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            values.push_back(value);
        }
        return values;
    }

    std::vector<unsigned char> m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

// The strand a writer owes a stored segment (appleseed's BezierCurve1 or BezierCurve3), in the
// file's order of values.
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

inline void expectStrands(const CurveBlock& block, const std::vector<Strand>& expected)
{
    ASSERT_EQ(block.strands.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s)
    {
        expectSameBits(block.strands[s].positions, expected[s].positions, "positions", s);
        expectSameBits(block.strands[s].widths, expected[s].widths, "widths", s);
        expectSameBits(block.strands[s].opacities, expected[s].opacities, "opacities", s);
        expectSameBits(block.strands[s].colors, expected[s].colors, "colors", s);
    }
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_CURVE_FILE_READER_H
