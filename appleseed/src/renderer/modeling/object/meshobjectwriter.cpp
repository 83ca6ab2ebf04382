/*
 * Saves a mesh as OBJ text or in the .binarymesh layout, chosen by the file name's extension.
 * MeshObjectWriter::write checks the name, the format's field widths and the triangle indices
 * first, so that the two encoders can narrow counts and write indices without testing again. The
 * chosen encoder then runs as a callback of object_file::write_file_atomically, which opens and
 * closes the file. OBJ lines go through BlockWriter and binary values through
 * object_file::LZ4BlockWriter; both remember a failed write, so the encoders ask them for the
 * error once, at the end.
 */
#include "renderer/modeling/object/meshobjectwriter.h"

#include "renderer/global/globallogger.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "objectfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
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
    // Infinities and NaN come out as words such as "inf", without the digits and exponent that the
    // fixed positions below rely on.
    if (!std::isfinite(value))
        return std::to_chars(out, out + 8, value).ptr;

    // "[-]d.dddddddde[+-]xx".
    char text[32];
    // Precision 8 gives one digit, a point and eight more digits, so every position after the sign
    // is known. 0.1f, for example, becomes "1.00000001e-01".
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
    // std::from_chars accepts a minus but no plus, so "e+03" is read from its third character and
    // "e-01" from its second.
    std::from_chars(exponent_text + (exponent_text[1] == '+' ? 2 : 1), end, exponent);
    size_t count = 9;
    // One digit is kept even when all nine are zeros, so that 0 comes out as "0".
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // The longest fixed form is a minus and 19 digits, at exponent 18: the 20 characters that
    // MaxLineLength counts on.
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
        // The digit of exponent -1 follows the point directly, hence one zero fewer than the
        // exponent's size: 2^-10 has digits 9765625 and exponent -4, so three zeros give
        // "0.0009765625".
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const size_t integer_digits = size_t(exponent) + 1;
    // A whole number: trimmed zeros that belong before the point are put back and no point is
    // written. 1500 has digits 15 and exponent 3, so two zeros follow.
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
char* write_index(char* out, const std::uint32_t index)
{
    // Widened before the addition, so that the largest 32-bit index gives 4294967296 instead of
    // wrapping to 0.
    return std::to_chars(out, out + 16, std::uint64_t(index) + 1).ptr;
}

// Returns the end of a line such as "v 0 1.5 -2", ready for BlockWriter::commit(). The caller must
// provide the room.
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
    // The extra MaxLineLength gives line() its full room: commit() flushes as soon as BlockSize is
    // reached, so the next line starts below that mark.
    explicit BlockWriter(std::FILE* file) : m_file(file), m_buffer(BlockSize + MaxLineLength) {}

    // Room for one line of up to MaxLineLength characters, kept by commit(end of the line).
    char* line() { return m_buffer.data() + m_size; }

    void commit(const char* end)
    {
        m_size = size_t(end - m_buffer.data());
        if (m_size >= BlockSize)
            flush();
    }

    // For text of any length, such as an object name, which might not fit in a line. The gathered
    // lines go out first, so the file keeps the order of the calls.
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
        if (m_error == 0 && length > 0)
            m_error = object_file::write_bytes(m_file, data, length);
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
        const std::uint32_t v[3] = {triangle.m_v0, triangle.m_v1, triangle.m_v2};
        const std::uint32_t a[3] = {triangle.m_a0, triangle.m_a1, triangle.m_a2};
        const std::uint32_t n[3] = {triangle.m_n0, triangle.m_n1, triangle.m_n2};
        // The first corner answers for all three, since check_triangles() has refused a triangle
        // that mixes None with real indices.
        const bool has_tex_coords = a[0] != Triangle::None;
        const bool has_normals = n[0] != Triangle::None;
        char* out = writer.line();
        *out++ = 'f';
        for (size_t k = 0; k < 3; ++k)
        {
            *out++ = ' ';
            out = write_index(out, v[k]);
            // A corner takes one of four shapes: "1", "1/1", "1//1" or "1/1/1". With normals alone
            // the texture field stays empty between two slashes, which keeps the normal in third
            // place.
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
    // The last lines are still in the buffer, and their write can fail too, so error() is read
    // only after this.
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
        const std::uint32_t indices[3][3] = {{triangle.m_v0, triangle.m_v1, triangle.m_v2},
                                             {triangle.m_n0, triangle.m_n1, triangle.m_n2},
                                             {triangle.m_a0, triangle.m_a1, triangle.m_a2}};
        for (size_t kind = 0; kind < 3; ++kind)
        {
            const std::uint32_t* const index = indices[kind];
            // Vertices (kind 0) get no such exemption. A triangle with None at just one or two
            // corners goes on to the range check like any other.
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

const char BinaryMeshSignature[] = "BINARYMESH";
const std::uint16_t BinaryMeshVersion = 3;

// Why the mesh or its name does not fit the .binarymesh format, whose lengths and counts are uint16
// or uint32 fields; empty when they fit.
std::string check_binarymesh_fields(const MeshObject& object, const char* object_name)
{
    const size_t uint16_limit = std::numeric_limits<std::uint16_t>::max();
    const size_t uint32_limit = std::numeric_limits<std::uint32_t>::max();
    const size_t name_length = std::strlen(object_name);
    // A length of 65535 still fits the field; 65536 would be cut to 0 by the cast in put_text().
    if (name_length > uint16_limit)
        return "object name of " + std::to_string(name_length) + " bytes is longer than 65535";
    const size_t slot_count = object.get_material_slot_count();
    if (slot_count > uint16_limit)
        return std::to_string(slot_count) + " material slots are more than 65535";
    for (size_t i = 0; i < slot_count; ++i)
    {
        const size_t length = std::strlen(object.get_material_slot(i));
        if (length > uint16_limit)
        {
            return "material slot " + std::to_string(i) + " of " + std::to_string(length) +
                   " bytes is longer than 65535";
        }
    }
    const std::pair<size_t, const char*> counts[] = {
        {object.get_vertex_count(), "vertices"},
        {object.get_vertex_normal_count(), "vertex normals"},
        {object.get_tex_coords_count(), "texture coordinates"},
        {object.get_triangle_count(), "triangles"}};
    for (const auto& [count, what] : counts)
    {
        if (count > uint32_limit)
            return std::to_string(count) + " " + what + " are more than 4294967295";
    }
    return std::string();
}

// A uint16 length, then the bytes (precondition: at most 65535 of them).
void put_text(object_file::LZ4BlockWriter& output, const char* text)
{
    const size_t length = std::strlen(text);
    output.put_uint16(static_cast<std::uint16_t>(length));
    output.put_bytes(text, length);
}

// Each component widened to a double, as appleseed's format holds them.
template <size_t N>
void put_vector(object_file::LZ4BlockWriter& output, const foundation::Vector<GScalar, N>& v)
{
    for (size_t i = 0; i < N; ++i)
        output.put_double(static_cast<double>(v[i]));
}

// The .binarymesh file of the mesh, laid out as the header says; returns the errno of the first
// failed write, or 0.
int write_binarymesh(const MeshObject& object, const char* object_name, std::FILE* file)
{
    const int error = object_file::write_head(file, BinaryMeshSignature, BinaryMeshVersion);
    if (error != 0)
        return error;
    object_file::LZ4BlockWriter output(file);
    put_text(output, object_name);

    // Each array follows its count, with no markers between the parts, so a reader depends on this
    // order: vertices, normals, texture coordinates, material slots, triangles.
    output.put_uint32(static_cast<std::uint32_t>(object.get_vertex_count()));
    for (size_t i = 0, e = object.get_vertex_count(); i < e; ++i)
        put_vector(output, object.get_vertex(i));
    output.put_uint32(static_cast<std::uint32_t>(object.get_vertex_normal_count()));
    for (size_t i = 0, e = object.get_vertex_normal_count(); i < e; ++i)
        put_vector(output, object.get_vertex_normal(i));
    output.put_uint32(static_cast<std::uint32_t>(object.get_tex_coords_count()));
    for (size_t i = 0, e = object.get_tex_coords_count(); i < e; ++i)
        put_vector(output, object.get_tex_coords(i));

    output.put_uint16(static_cast<std::uint16_t>(object.get_material_slot_count()));
    for (size_t i = 0, e = object.get_material_slot_count(); i < e; ++i)
        put_text(output, object.get_material_slot(i));

    output.put_uint32(static_cast<std::uint32_t>(object.get_triangle_count()));
    for (size_t t = 0, e = object.get_triangle_count(); t < e; ++t)
    {
        const Triangle& triangle = object.get_triangle(t);
        // Grouped by corner in the order vertex, normal, texture coordinate, unlike the OBJ face,
        // which puts the texture coordinate second. Missing indices go out as Triangle::None
        // itself.
        const std::uint32_t corners[3][3] = {{triangle.m_v0, triangle.m_n0, triangle.m_a0},
                                             {triangle.m_v1, triangle.m_n1, triangle.m_a1},
                                             {triangle.m_v2, triangle.m_n2, triangle.m_a2}};
        // The number of corners opens each face. A triangle thus takes 40 bytes before
        // compression: 2 for this, 36 for nine indices and 2 for the slot.
        output.put_uint16(3);
        for (const auto& corner : corners)
        {
            for (const std::uint32_t index : corner)
                output.put_uint32(index);
        }
        // The slot index as appleseed writes it: cut to 16 bits.
        output.put_uint16(static_cast<std::uint16_t>(triangle.m_pa));
    }
    // Less than a block may still wait in memory; without this call the end of the mesh would be
    // missing from the file.
    return output.finish();
}

} // namespace

// Returns true only once the file is complete and in place; a failure, thrown std::exceptions
// included, is logged and gives false. `error` carries the outcome along, and later steps run only
// while it is empty.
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
        // Only the comparison ignores case: "mesh.OBJ" is taken as OBJ, while the message quotes
        // the extension as given. A file called just ".obj" has an empty extension and is refused.
        const std::string format = object_file::lower_case(extension);
        const bool obj = format == ".obj";
        // A null name must be caught before the later branches read it. An empty one is refused
        // for OBJ alone, since .binarymesh can store a length of 0. A line break would end the "o"
        // line early and make the rest of the name a line of its own.
        if (!obj && format != ".binarymesh")
            error = "unknown file extension \"" + extension + "\"";
        else if (object_name == nullptr)
            error = "object name is null";
        else if (obj && (*object_name == '\0' || std::strpbrk(object_name, "\n\r") != nullptr))
            error =
                std::string("object name \"") + object_name + "\" is empty or holds a line break";
        else if (!obj)
            error = check_binarymesh_fields(object, object_name);
        // Both formats need sound indices, and testing them before any file is opened leaves an
        // existing one untouched when the mesh is refused.
        if (error.empty())
            error = check_triangles(object);

        if (error.empty())
        {
            error = object_file::write_file_atomically(
                filename,
                [&](std::FILE* file)
                {
                    return obj ? write_obj(object, object_name, file)
                               : write_binarymesh(object, object_name, file);
                });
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
