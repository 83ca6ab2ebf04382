#pragma once

// Private to the layer: what the object writers share on the way to their files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace renderer
{
namespace object_file
{

// The body of one of appleseed's compressed files on its way to the file: values gathered
// little-endian whatever the machine, cut into blocks of BlockSize bytes (the last block holds what
// is left), each compressed with LZ4 and written as a uint64 uncompressed size, a uint64 compressed
// size and the compressed bytes, as appleseed's own writers cut and write them. A value may run
// from one block into the next; readers join the blocks first. After a failed write of the file
// everything is dropped and the failure's errno kept.
class LZ4BlockWriter
{
public:
    static constexpr size_t BlockSize = size_t(256) << 10;

    explicit LZ4BlockWriter(std::FILE* file);

    void put_bytes(const void* bytes, const size_t count)
    {
        // Most values fit in the block at once; the others run on into the next.
        if (m_size + count < BlockSize)
        {
            std::memcpy(m_block.data() + m_size, bytes, count);
            m_size += count;
        }
        else
            put_bytes_across(static_cast<const char*>(bytes), count);
    }

    void put_uint8(const std::uint8_t value) { put_bytes(&value, 1); }
    void put_uint16(const std::uint16_t value) { put_little_endian(value, 2); }
    void put_uint32(const std::uint32_t value) { put_little_endian(value, 4); }
    void put_uint64(const std::uint64_t value) { put_little_endian(value, 8); }
    void put_float(const float value);
    void put_double(const double value);

    // Writes the last block: 0 when every write succeeded, else the errno of the first that failed.
    int finish();

private:
    void put_little_endian(const std::uint64_t value, const size_t count)
    {
        unsigned char bytes[8];
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        put_bytes(bytes, count);
    }

    void put_bytes_across(const char* bytes, size_t count);
    void write_block();

    std::FILE* m_file;
    std::vector<char> m_block;
    size_t m_size = 0;
    std::vector<char> m_compressed;
    int m_error = 0;
};

// `text` with its letters in lower case, so that file names (and their extensions) compare as
// file systems that ignore case compare them.
std::string lower_case(std::string text);

// Writes `count` bytes to `file`: 0, or the errno of the failed write (EIO where it set none).
int write_bytes(std::FILE* file, const void* bytes, const size_t count);

// A file's plain head, before its blocks: `signature` (without its terminating NUL) and `version`
// as a little-endian uint16. 0, or the errno of a failed write.
int write_head(std::FILE* file, const char* signature, const std::uint16_t version);

// Writes `path` whole or not at all: `write_content` (which returns 0 or an errno) fills a new file
// beside it, which is flushed to the disk, renamed to `path` (replacing a file there, a symbolic
// link by the file itself), and the folder flushed after it, so that a file reported written
// survives a crash right after. On a failure before the rename the new file is removed and what
// was at `path` is left as it was; an existing file there that is not writable is refused first
// (a rename would replace what opening it would not). Returns the system's error text of the
// failure, or an empty text. Exceptions of `write_content` pass through, the new file removed.
std::string write_file_atomically(const char* path,
                                  const std::function<int(std::FILE*)>& write_content);

} // namespace object_file
} // namespace renderer
