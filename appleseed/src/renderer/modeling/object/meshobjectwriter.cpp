#include "renderer/modeling/object/meshobjectwriter.h"

#include "foundation/platform/types.h"
#include "renderer/global/globallogger.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace renderer
{

namespace
{

// Longest line of numbers: a face of three corners of three 10-digit indices, or three scalars of
// at most 20 characters.
constexpr size_t MaxLineLength = 128;

// Appends `value` as the header describes: nine significant digits, rounded once (by
// std::to_chars, which ignores every locale), trailing zeros dropped, in fixed notation for
// decimal exponents -7 to 18 and in scientific notation outside.
char* write_scalar(char* out, const float value)
{
    if (!std::isfinite(value))
        return std::to_chars(out, out + 8, value).ptr;

    // "[-]d.dddddddde[+-]xx".
    char text[32];
    const char* const end =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, 8).ptr;
    const char* p = text;
    if (*p == '-')
        *out++ = *p++;
    char digits[9];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, 8);
    const char* const exponent_text = p + 10;
    int exponent = 0;
    std::from_chars(exponent_text + (exponent_text[1] == '+' ? 2 : 1), end, exponent);
    size_t count = 9;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (exponent < -7 || exponent > 18)
    {
        *out++ = digits[0];
        if (count > 1)
        {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        return std::copy(exponent_text, end, out);
    }
    if (exponent < 0)
    {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const size_t integer_digits = size_t(exponent) + 1;
    if (count <= integer_digits)
    {
        out = std::copy(digits, digits + count, out);
        return std::fill_n(out, integer_digits - count, '0');
    }
    out = std::copy(digits, digits + integer_digits, out);
    *out++ = '.';
    return std::copy(digits + integer_digits, digits + count, out);
}

// Appends the 1-based form of a 0-based index.
char* write_index(char* out, const foundation::uint32 index)
{
    return std::to_chars(out, out + 16, std::uint64_t(index) + 1).ptr;
}

template <size_t N>
char* write_vector_line(char* out, const char* keyword, const foundation::Vector<GScalar, N>& v)
{
    while (*keyword)
        *out++ = *keyword++;
    for (size_t i = 0; i < N; ++i)
    {
        *out++ = ' ';
        out = write_scalar(out, v[i]);
    }
    *out++ = '\n';
    return out;
}

// Lines gathered into blocks of about a megabyte, each handed to the file in one call. After a
// failed call the writer drops everything and keeps the failure's errno.
class BlockWriter
{
public:
    explicit BlockWriter(std::FILE* file) : m_file(file), m_buffer(BlockSize + MaxLineLength) {}

    // Room for one line of up to MaxLineLength characters, kept by commit(end of the line).
    char* line() { return m_buffer.data() + m_size; }

    void commit(const char* end)
    {
        m_size = size_t(end - m_buffer.data());
        if (m_size >= BlockSize)
            flush();
    }

    void append(const char* text, const size_t length)
    {
        flush();
        put(text, length);
    }

    void flush()
    {
        put(m_buffer.data(), m_size);
        m_size = 0;
    }

    // 0 when every call succeeded.
    int error() const { return m_error; }

private:
    static constexpr size_t BlockSize = size_t(1) << 20;

    void put(const char* data, const size_t length)
    {
        if (m_error == 0 && length > 0 && std::fwrite(data, 1, length, m_file) != length)
            m_error = errno != 0 ? errno : EIO;
    }

    std::FILE* m_file;
    std::vector<char> m_buffer;
    size_t m_size = 0;
    int m_error = 0;
};

// The OBJ text of the mesh; returns the errno of the first failed write, or 0.
int write_obj(const MeshObject& object, const char* object_name, std::FILE* file)
{
    BlockWriter writer(file);
    const std::string name_line = std::string("o ") + object_name + "\n";
    writer.append(name_line.data(), name_line.size());

    for (size_t i = 0, e = object.get_vertex_count(); i < e; ++i)
        writer.commit(write_vector_line(writer.line(), "v", object.get_vertex(i)));
    for (size_t i = 0, e = object.get_tex_coords_count(); i < e; ++i)
        writer.commit(write_vector_line(writer.line(), "vt", object.get_tex_coords(i)));
    for (size_t i = 0, e = object.get_vertex_normal_count(); i < e; ++i)
        writer.commit(write_vector_line(writer.line(), "vn", object.get_vertex_normal(i)));

    for (size_t t = 0, e = object.get_triangle_count(); t < e; ++t)
    {
        const Triangle& triangle = object.get_triangle(t);
        const foundation::uint32 v[3] = {triangle.m_v0, triangle.m_v1, triangle.m_v2};
        const foundation::uint32 a[3] = {triangle.m_a0, triangle.m_a1, triangle.m_a2};
        const foundation::uint32 n[3] = {triangle.m_n0, triangle.m_n1, triangle.m_n2};
        const bool has_tex_coords = a[0] != Triangle::None;
        const bool has_normals = n[0] != Triangle::None;
        char* out = writer.line();
        *out++ = 'f';
        for (size_t k = 0; k < 3; ++k)
        {
            *out++ = ' ';
            out = write_index(out, v[k]);
            if (has_tex_coords || has_normals)
            {
                *out++ = '/';
                if (has_tex_coords)
                    out = write_index(out, a[k]);
                if (has_normals)
                {
                    *out++ = '/';
                    out = write_index(out, n[k]);
                }
            }
        }
        *out++ = '\n';
        writer.commit(out);
    }
    writer.flush();
    return writer.error();
}

// The first index of a triangle that no element of its kind answers, as an error message; empty
// when every triangle is sound. Normal and texture-coordinate indices are either all None or all
// within their counts.
std::string check_triangles(const MeshObject& object)
{
    const size_t counts[3] = {object.get_vertex_count(), object.get_vertex_normal_count(),
                              object.get_tex_coords_count()};
    const char* const kinds[3] = {"vertex", "vertex normal", "texture coordinate"};
    for (size_t t = 0, e = object.get_triangle_count(); t < e; ++t)
    {
        const Triangle& triangle = object.get_triangle(t);
        const foundation::uint32 indices[3][3] = {{triangle.m_v0, triangle.m_v1, triangle.m_v2},
                                                  {triangle.m_n0, triangle.m_n1, triangle.m_n2},
                                                  {triangle.m_a0, triangle.m_a1, triangle.m_a2}};
        for (size_t kind = 0; kind < 3; ++kind)
        {
            const foundation::uint32* const index = indices[kind];
            if (kind > 0 && index[0] == Triangle::None && index[1] == Triangle::None &&
                index[2] == Triangle::None)
                continue;
            for (size_t k = 0; k < 3; ++k)
            {
                if (index[k] >= counts[kind])
                {
                    return "triangle " + std::to_string(t) + " has " + kinds[kind] + " index " +
                           std::to_string(index[k]) + " not below the count " +
                           std::to_string(counts[kind]);
                }
            }
        }
    }
    return std::string();
}

std::string system_error_text(const int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Writes the file under a temporary name beside `filename` with `write_content` (which returns an
// errno or 0) and renames it to `filename` once it is complete; on any failure removes the
// temporary file and returns the system's error text. Empty on success.
template <typename WriteContent>
std::string write_file_atomically(const char* filename, WriteContent&& write_content)
{
    // rename() would replace a file that opening it for writing would refuse.
    if (::access(filename, F_OK) == 0 && ::access(filename, W_OK) != 0)
        return system_error_text(errno);

    static std::atomic<unsigned> s_counter(0);
    std::string temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt)
    {
        temporary = std::string(filename) + ".tmp" + std::to_string(::getpid()) + "-" +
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
    if (std::fclose(file) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error == 0 && std::rename(temporary.c_str(), filename) != 0)
        error = errno;
    if (error != 0)
    {
        std::remove(temporary.c_str());
        return system_error_text(error);
    }
    return std::string();
}

std::string lower_case(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](const unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

bool MeshObjectWriter::write(const MeshObject& object, const char* object_name,
                             const char* filename)
{
    if (filename == nullptr)
    {
        RENDERER_LOG_ERROR("failed to write mesh file: no file name.");
        return false;
    }

    std::string error;
    try
    {
        const std::string extension = std::filesystem::path(filename).extension().string();
        if (lower_case(extension) != ".obj")
            error = "unknown file extension \"" + extension + "\"";
        else if (object_name == nullptr)
            error = "object name is null";
        else if (*object_name == '\0' || std::strpbrk(object_name, "\n\r") != nullptr)
            error =
                std::string("object name \"") + object_name + "\" is empty or holds a line break";
        else
            error = check_triangles(object);

        if (error.empty())
        {
            error = write_file_atomically(filename, [&](std::FILE* file)
                                          { return write_obj(object, object_name, file); });
        }
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }

    if (error.empty())
        return true;
    RENDERER_LOG_ERROR("failed to write mesh file %s: %s.", filename, error.c_str());
    return false;
}

} // namespace renderer
