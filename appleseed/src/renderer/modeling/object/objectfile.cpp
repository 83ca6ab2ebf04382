#include "objectfile.h"

#include <lz4.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace renderer
{
namespace object_file
{

namespace
{

// The system's text for an errno ("No such file or directory").
std::string system_error_text(const int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// errno after a call that failed, or EIO where the call set none.
int last_error()
{
    return errno != 0 ? errno : EIO;
}

// Flushes the folder holding `path` to the disk, so that the entry a rename made there lasts: 0,
// or an errno. File systems that cannot flush folders at all (EINVAL) have nothing more to do.
int sync_folder_of(const char* path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor == -1)
        return last_error();
    const int error = ::fsync(descriptor) == 0 ? 0 : last_error();
    ::close(descriptor);
    return error == EINVAL ? 0 : error;
}

} // namespace

LZ4BlockWriter::LZ4BlockWriter(std::FILE* file)
    : m_file(file), m_block(BlockSize),
      m_compressed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(BlockSize))))
{
}

void LZ4BlockWriter::put_float(const float value)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t), "floats are 32 bits");
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_uint32(bits);
}

void LZ4BlockWriter::put_double(const double value)
{
    static_assert(sizeof(double) == sizeof(std::uint64_t), "doubles are 64 bits");
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_uint64(bits);
}

void LZ4BlockWriter::put_bytes_across(const char* bytes, size_t count)
{
    while (count > 0)
    {
        const size_t taken = std::min(count, BlockSize - m_size);
        std::memcpy(m_block.data() + m_size, bytes, taken);
        m_size += taken;
        bytes += taken;
        count -= taken;
        if (m_size == BlockSize)
            write_block();
    }
}

void LZ4BlockWriter::write_block()
{
    const size_t size = m_size;
    m_size = 0;
    if (m_error != 0 || size == 0)
        return;
    const int compressed =
        LZ4_compress_default(m_block.data(), m_compressed.data(), static_cast<int>(size),
                             static_cast<int>(m_compressed.size()));
    if (compressed <= 0)
    {
        // Not for want of room, which LZ4_compressBound() gives.
        m_error = EIO;
        return;
    }
    unsigned char sizes[16];
    for (size_t i = 0; i < 8; ++i)
    {
        sizes[i] = static_cast<unsigned char>(std::uint64_t(size) >> (8 * i));
        sizes[8 + i] = static_cast<unsigned char>(std::uint64_t(compressed) >> (8 * i));
    }
    m_error = write_bytes(m_file, sizes, sizeof sizes);
    if (m_error == 0)
        m_error = write_bytes(m_file, m_compressed.data(), size_t(compressed));
}

int LZ4BlockWriter::finish()
{
    write_block();
    return m_error;
}

std::string lower_case(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int write_bytes(std::FILE* file, const void* bytes, const size_t count)
{
    // fwrite() need not set errno: a failure without it is still one.
    errno = 0;
    return std::fwrite(bytes, 1, count, file) == count ? 0 : last_error();
}

int write_head(std::FILE* file, const char* signature, const std::uint16_t version)
{
    const unsigned char version_bytes[2] = {static_cast<unsigned char>(version & 0xFF),
                                            static_cast<unsigned char>(version >> 8)};
    const int error = write_bytes(file, signature, std::strlen(signature));
    return error != 0 ? error : write_bytes(file, version_bytes, sizeof version_bytes);
}

std::string write_file_atomically(const char* path,
                                  const std::function<int(std::FILE*)>& write_content)
{
    // rename() would replace a file that opening it for writing would refuse.
    if (::access(path, F_OK) == 0 && ::access(path, W_OK) != 0)
        return system_error_text(errno);

    static std::atomic<unsigned> s_counter(0);
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt)
    {
        temporary = std::string(path) + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(s_counter++);
        // "x": created here, never an existing file.
        file = std::fopen(temporary.c_str(), "wbx");
        if (file == nullptr && errno != EEXIST)
            break;
    }
    if (file == nullptr)
        return system_error_text(errno);

    int error = 0;
    try
    {
        error = write_content(file);
    }
    catch (...)
    {
        std::fclose(file);
        std::remove(temporary.c_str());
        throw;
    }
    // The content reaches the disk before the file takes the name, so that the name never
    // stands for a file a crash would leave cut short.
    errno = 0;
    if (error == 0 && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0))
        error = last_error();
    errno = 0;
    if (std::fclose(file) != 0 && error == 0)
        error = last_error();
    if (error == 0 && std::rename(temporary.c_str(), path) != 0)
        error = last_error();
    if (error != 0)
    {
        std::remove(temporary.c_str());
        return system_error_text(error);
    }
    // And the new name reaches the disk before the write is reported done.
    error = sync_folder_of(path);
    return error == 0 ? std::string() : system_error_text(error);
}

} // namespace object_file
} // namespace renderer
