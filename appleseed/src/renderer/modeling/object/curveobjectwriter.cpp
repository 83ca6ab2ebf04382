/*
 * Writes a curve object to a binary file: a signature, a version, then up to two blocks of
 * segments, linear before cubic. Values pass through FileOutput, which gathers bytes and remembers
 * the first failed write, so the code that produces them need not check each step. write() makes
 * the final flush, closes the file and, if either fails, removes the file and returns false.
 */
#include "renderer/modeling/object/curveobjectwriter.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/curveobject.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace renderer
{

namespace
{

const char Signature[] = "BINARYCURVE";
const std::uint16_t Version = 1;

// Bytes of the file on their way to it: filled little-endian whatever the machine, and handed to
// the file whenever a chunk is full, so that memory stays small for any object.
class FileOutput
{
public:
    explicit FileOutput(std::FILE* file) : m_file(file) { m_bytes.reserve(ChunkSize); }

    void put_bytes(const void* bytes, const size_t count)
    {
        const unsigned char* begin = static_cast<const unsigned char*>(bytes);
        m_bytes.insert(m_bytes.end(), begin, begin + count);
        // The size is tested after appending, so a value is never split between chunks and a chunk
        // may run slightly over: 65,534 bytes plus a float are written as 65,538. The result can
        // be ignored because m_ok keeps a failure for the last flush.
        if (m_bytes.size() >= ChunkSize)
            flush();
    }

    void put_uint8(const std::uint8_t value) { put_bytes(&value, 1); }

    void put_uint16(const std::uint16_t value)
    {
        const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                        static_cast<unsigned char>(value >> 8)};
        put_bytes(bytes, 2);
    }

    void put_uint32(const std::uint32_t value)
    {
        unsigned char bytes[4];
        // Lowest byte first: 0x01020304 becomes 04 03 02 01.
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
        put_bytes(bytes, 4);
    }

    void put_float(const float value)
    {
        static_assert(sizeof(float) == sizeof(std::uint32_t), "floats are 32 bits");
        std::uint32_t bits;
        // Copies the bit pattern, since reading a float through an integer pointer is undefined
        // behaviour. 1.0f becomes 0x3F800000, written as 00 00 80 3F.
        std::memcpy(&bits, &value, sizeof bits);
        put_uint32(bits);
    }

    // False (errno set) when a write has failed, now or before.
    bool flush()
    {
        if (m_ok && !m_bytes.empty())
            m_ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file) == m_bytes.size();
        // Cleared after a failure too, so the buffer does not grow while the caller keeps putting
        // values. No destructor flushes, so the last partial chunk reaches the file only through
        // an explicit call.
        m_bytes.clear();
        return m_ok;
    }

private:
    static constexpr size_t ChunkSize = size_t(1) << 16;

    // Borrowed: write() opens and closes it.
    std::FILE* m_file;
    std::vector<unsigned char> m_bytes;
    bool m_ok = true;
};

// One block of `count` strands, strand i being the segment get(i).
template <typename Get>
void write_block(FileOutput& output, const foundation::CurveBasis basis, const size_t count,
                 Get get)
{
    // An empty array leaves no block at all, so an object without segments yields just the
    // signature and version, 13 bytes.
    if (count == 0)
        return;
    output.put_uint8(static_cast<std::uint8_t>(basis));
    // The value survives the cast because write() refuses larger counts.
    output.put_uint32(static_cast<std::uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        const auto& curve = get(i);
        const size_t n = curve.get_control_point_count();
        // A strand is its point count followed by all positions, all widths, all opacities and all
        // colors, not interleaved: 4 + 32n bytes, or 132 for four control points.
        output.put_uint32(static_cast<std::uint32_t>(n));
        for (size_t k = 0; k < n; ++k)
        {
            const GVector3& point = curve.get_control_point(k);
            output.put_float(point.x);
            output.put_float(point.y);
            output.put_float(point.z);
        }
        for (size_t k = 0; k < n; ++k)
            output.put_float(curve.get_width(k));
        for (size_t k = 0; k < n; ++k)
            output.put_float(curve.get_opacity(k));
        for (size_t k = 0; k < n; ++k)
        {
            const auto& color = curve.get_color(k);
            output.put_float(color.r);
            output.put_float(color.g);
            output.put_float(color.b);
        }
    }
}

} // namespace

bool CurveObjectWriter::write(const CurveObject& object, const char* filepath)
{
    if (filepath == nullptr)
    {
        RENDERER_LOG_ERROR("failed to write curve file: no file path.");
        return false;
    }
    const size_t block_limit = std::numeric_limits<std::uint32_t>::max();
    // Tested before the file is opened, because opening with "wb" would already have emptied an
    // existing file.
    for (const size_t count : {object.get_curve1_count(), object.get_curve3_count()})
    {
        if (count > block_limit)
        {
            RENDERER_LOG_ERROR("failed to write curve file %s: %zu segments do not fit a block.",
                               filepath, count);
            return false;
        }
    }

    std::FILE* file = std::fopen(filepath, "wb");
    if (file == nullptr)
    {
        RENDERER_LOG_ERROR("failed to write curve file %s: %s.", filepath, std::strerror(errno));
        return false;
    }

    FileOutput output(file);
    // The terminating NUL is left out, so 11 bytes are written.
    output.put_bytes(Signature, sizeof Signature - 1);
    output.put_uint16(Version);
    write_block(output, foundation::CurveBasis::Linear, object.get_curve1_count(),
                [&](const size_t i) -> const Curve1Type& { return object.get_curve1(i); });
    // Tagged Bezier whatever basis the object reports, since push_curve3() has already converted
    // B-spline and Catmull-Rom segments.
    write_block(output, foundation::CurveBasis::Bezier, object.get_curve3_count(),
                [&](const size_t i) -> const Curve3Type& { return object.get_curve3(i); });

    const bool written = output.flush();
    // Saved at once, as fclose() may overwrite errno. Closing can fail by itself when the stream's
    // own buffer is written out, so its result counts too.
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        // Picked before std::remove(), which may change errno as well.
        const int error = written ? errno : write_error;
        std::remove(filepath);
        RENDERER_LOG_ERROR("failed to write curve file %s: %s.", filepath, std::strerror(error));
        return false;
    }
    return true;
}

} // namespace renderer
