#ifndef VORNAPPLESEED_TEST_BINARY_FILE_BYTES_H
#define VORNAPPLESEED_TEST_BINARY_FILE_BYTES_H

// What the tests' readers of appleseed's binary files (CurveFileReader.h, BinaryMeshFileReader.h)
// share, written on the file formats' own terms: a little-endian cursor over a file's bytes, and
// the joining of a file's LZ4 blocks into the content they hold. Like TestFolder.h it needs
// nothing of the project, only LZ4's own library (Debian's liblz4-dev), the reference for the
// blocks.

#include <lz4.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The whole of a file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
}

// Reads values one after another, little-endian, and fails the test once a value runs past the
// end (every later value then reads as 0 or empty; ok() tells).
class ByteReader
{
public:
    explicit ByteReader(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_bytes.size(); }
    size_t position() const { return m_position; }
    size_t size() const { return m_bytes.size(); }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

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

    std::vector<float> takeFloats(const size_t count) { return takeReals<float, 4>(count); }
    std::vector<double> takeDoubles(const size_t count) { return takeReals<double, 8>(count); }

    // The bytes from here to the end.
    std::vector<unsigned char> takeRest()
    {
        std::vector<unsigned char> rest(m_bytes.begin() + m_position, m_bytes.end());
        m_position = m_bytes.size();
        return rest;
    }

private:
    bool available(const size_t count)
    {
        if (m_ok && m_bytes.size() - m_position < count)
        {
            ADD_FAILURE() << "a value of " << count << " bytes runs past the end of "
                          << m_bytes.size() << " bytes, at " << m_position;
            m_ok = false;
        }
        return m_ok;
    }

    template <typename Real, size_t Size>
    std::vector<Real> takeReals(const size_t count)
    {
        static_assert(sizeof(Real) == Size, "IEEE single and double precision");
        std::vector<Real> values;
        for (size_t i = 0; m_ok && i < count; ++i)
        {
            const std::uint64_t bits = takeUint(Size);
            Real value;
            std::memcpy(&value, &bits, Size);
            values.push_back(value);
        }
        return values;
    }

    std::vector<unsigned char> m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
};

// How a file's content was cut into LZ4 blocks: the content size of each.
struct LZ4Content
{
    std::vector<unsigned char> bytes;
    std::vector<size_t> blockSizes;
};

// Joins the LZ4 blocks that fill `compressed` to its end (each a uint64 content size, a uint64
// compressed size and the compressed bytes), and fails the test on a block cut short, a block
// that LZ4 cannot decompress or that gives another size than its own.
inline LZ4Content joinLZ4Blocks(const std::vector<unsigned char>& compressed)
{
    ByteReader reader(compressed);
    LZ4Content content;
    while (reader.ok() && !reader.atEnd())
    {
        const std::uint64_t size = reader.takeUint(8);
        const std::uint64_t compressedSize = reader.takeUint(8);
        const std::string block = reader.takeText(size_t(compressedSize));
        if (!reader.ok())
        {
            break;
        }
        std::vector<char> decompressed(static_cast<size_t>(size));
        const int result = LZ4_decompress_safe(block.data(), decompressed.data(), int(block.size()),
                                               int(decompressed.size()));
        EXPECT_EQ(result, int(size)) << "block " << content.blockSizes.size();
        if (result != int(size))
        {
            break;
        }
        content.bytes.insert(content.bytes.end(), decompressed.begin(), decompressed.end());
        content.blockSizes.push_back(size_t(size));
    }
    return content;
}

// The size of the file that appleseed's own writers make of `content` behind a head of `headSize`
// bytes: the content cut into blocks of 256 KiB (the last holding what is left), each compressed
// with LZ4_compress_default and written after its uint64 content and compressed sizes.
inline size_t appleseedFileSize(const size_t headSize, const std::vector<unsigned char>& content)
{
    const size_t blockSize = size_t(256) << 10;
    std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(int(blockSize))));
    size_t size = headSize;
    for (size_t first = 0; first < content.size(); first += blockSize)
    {
        const size_t count = std::min(blockSize, content.size() - first);
        const int compressedSize =
            LZ4_compress_default(reinterpret_cast<const char*>(content.data() + first),
                                 compressed.data(), int(count), int(compressed.size()));
        EXPECT_GT(compressedSize, 0);
        size += 16 + size_t(compressedSize);
    }
    return size;
}

// A file of appleseed's binary formats, read whole: a signature, a little-endian uint16 version,
// then content, plain in one version and in LZ4 blocks in another. The base of the readers of each
// format, which read the content.
class BinaryFileReader
{
public:
    // The whole file.
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    int version() const { return m_version; }
    // The file after its head, joined from its LZ4 blocks in the compressed version.
    const std::vector<unsigned char>& content() const { return m_content; }
    // The compressed version: the content size of each LZ4 block.
    const std::vector<size_t>& lz4BlockSizes() const { return m_lz4BlockSizes; }

protected:
    // Fails the test unless the file at `path` starts with `signature` and one of the versions.
    BinaryFileReader(const std::filesystem::path& path, const std::string& signature,
                     const int plainVersion, const int compressedVersion)
        : m_bytes(fileBytes(path))
    {
        ByteReader head(m_bytes);
        EXPECT_EQ(head.takeText(signature.size()), signature);
        m_version = int(head.takeUint(2));
        if (m_version == compressedVersion)
        {
            LZ4Content content = joinLZ4Blocks(head.takeRest());
            m_content = std::move(content.bytes);
            m_lz4BlockSizes = std::move(content.blockSizes);
        }
        else
        {
            EXPECT_EQ(m_version, plainVersion) << "versions " << plainVersion << " (plain) and "
                                               << compressedVersion << " (LZ4 blocks) are read";
            m_content = head.takeRest();
        }
    }

private:
    std::vector<unsigned char> m_bytes;
    int m_version = 0;
    std::vector<unsigned char> m_content;
    std::vector<size_t> m_lz4BlockSizes;
};

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_BINARY_FILE_BYTES_H
