#ifndef VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H
#define VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H

// A reader of appleseed's .binarymesh files written on the file format's own terms: versions 1
// (plain) and 3 (LZ4 blocks), each a series of meshes to the end of the content, and the check
// that a mesh read holds a mesh object exactly. Like TestFolder.h it needs nothing of the project
// (the check takes the mesh object's type as a template argument), so that the bundled appleseed
// layer's tests share it with the library's.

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

// A face corner: vertex, normal and texture-coordinate indices (0xFFFFFFFF where absent).
struct BinaryMeshCorner
{
    std::uint32_t vertex;
    std::uint32_t normal;
    std::uint32_t texCoord;
};

struct BinaryMeshFace
{
    std::vector<BinaryMeshCorner> corners;
    std::uint16_t material;
};

// A mesh as the file holds it: vertices and normals as three doubles each, texture coordinates as
// two, flat.
struct BinaryMesh
{
    std::string name;
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;
    std::vector<std::string> materialSlots;
    std::vector<BinaryMeshFace> faces;
};

// Reads a .binarymesh file byte by byte and little-endian, and fails the test on anything out of
// place: a wrong signature, a version other than 1 or 3 (2, LZO compressed, is no longer read by
// appleseed), an LZ4 block or a mesh cut short.
class BinaryMeshFileReader : public BinaryFileReader
{
public:
    explicit BinaryMeshFileReader(const std::filesystem::path& path)
        : BinaryFileReader(path, "BINARYMESH", 1, 3)
    {
    }

    std::vector<BinaryMesh> read() const
    {
        ByteReader reader(content());
        std::vector<BinaryMesh> meshes;
        while (reader.ok() && !reader.atEnd())
        {
            BinaryMesh mesh;
            mesh.name = reader.takeText(size_t(reader.takeUint(2)));
            mesh.vertices = reader.takeDoubles(size_t(reader.takeUint(4)) * 3);
            mesh.normals = reader.takeDoubles(size_t(reader.takeUint(4)) * 3);
            mesh.texCoords = reader.takeDoubles(size_t(reader.takeUint(4)) * 2);
            const size_t slotCount = size_t(reader.takeUint(2));
            for (size_t i = 0; reader.ok() && i < slotCount; ++i)
            {
                mesh.materialSlots.push_back(reader.takeText(size_t(reader.takeUint(2))));
            }
            const size_t faceCount = size_t(reader.takeUint(4));
            for (size_t f = 0; reader.ok() && f < faceCount; ++f)
            {
                BinaryMeshFace face;
                const size_t cornerCount = size_t(reader.takeUint(2));
                for (size_t k = 0; reader.ok() && k < cornerCount; ++k)
                {
                    BinaryMeshCorner corner;
                    corner.vertex = std::uint32_t(reader.takeUint(4));
                    corner.normal = std::uint32_t(reader.takeUint(4));
                    corner.texCoord = std::uint32_t(reader.takeUint(4));
                    face.corners.push_back(corner);
                }
                face.material = std::uint16_t(reader.takeUint(2));
                mesh.faces.push_back(face);
            }
            meshes.push_back(mesh);
        }
        EXPECT_TRUE(reader.ok()) << "the file ends inside a mesh";
        return meshes;
    }
};

// Bit for bit: every double of the file is a float of the mesh widened (and so narrows back to
// it), -0 and 0 told apart.
inline void expectSameDoubles(const std::vector<double>& read, const std::vector<double>& expected,
                              const char* what)
{
    ASSERT_EQ(read.size(), expected.size()) << what;
    size_t mismatches = 0;
    for (size_t i = 0; i < read.size(); ++i)
    {
        const float narrowed = float(read[i]);
        if (std::memcmp(&read[i], &expected[i], sizeof(double)) != 0 || double(narrowed) != read[i])
        {
            if (++mismatches <= 5)
            {
                ADD_FAILURE() << what << " value " << i << ": " << read[i] << ", expected "
                              << expected[i];
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << what;
}

// Each value of `count` elements (got by `get`, of `n` floats each), widened to doubles as the
// file holds them.
template <typename Get>
std::vector<double> widenedValues(const size_t count, const size_t n, const Get& get)
{
    std::vector<double> values;
    for (size_t i = 0; i < count; ++i)
    {
        const auto element = get(i);
        for (size_t k = 0; k < n; ++k)
        {
            values.push_back(double(element[k]));
        }
    }
    return values;
}

// The file's mesh `read` holds `mesh` (appleseed's MeshObject) exactly, under `name`: every
// element and every triangle's indices and slot. Its vertices and normals are those of pose `pose`:
// 0 the base pose, which the mesh writer writes, and k the motion pose k - 1.
template <typename MeshObject>
void expectSameMesh(const MeshObject& mesh, const std::string& name, const BinaryMesh& read,
                    const size_t pose = 0)
{
    EXPECT_EQ(read.name, name);
    expectSameDoubles(read.vertices,
                      widenedValues(mesh.get_vertex_count(), 3,
                                    [&](size_t i) {
                                        return pose == 0 ? mesh.get_vertex(i)
                                                         : mesh.get_vertex_pose(i, pose - 1);
                                    }),
                      "vertex");
    expectSameDoubles(read.normals,
                      widenedValues(mesh.get_vertex_normal_count(), 3,
                                    [&](size_t i) {
                                        return pose == 0 ? mesh.get_vertex_normal(i)
                                                         : mesh.get_vertex_normal_pose(i, pose - 1);
                                    }),
                      "normal");
    expectSameDoubles(read.texCoords,
                      widenedValues(mesh.get_tex_coords_count(), 2,
                                    [&](size_t i) { return mesh.get_tex_coords(i); }),
                      "uv");
    std::vector<std::string> slots;
    for (size_t i = 0; i < mesh.get_material_slot_count(); ++i)
    {
        slots.push_back(mesh.get_material_slot(i));
    }
    EXPECT_EQ(read.materialSlots, slots);

    ASSERT_EQ(read.faces.size(), mesh.get_triangle_count());
    size_t mismatches = 0;
    for (size_t t = 0; t < read.faces.size(); ++t)
    {
        const auto& triangle = mesh.get_triangle(t);
        const std::uint32_t expected[3][3] = {{triangle.m_v0, triangle.m_n0, triangle.m_a0},
                                              {triangle.m_v1, triangle.m_n1, triangle.m_a1},
                                              {triangle.m_v2, triangle.m_n2, triangle.m_a2}};
        const BinaryMeshFace& face = read.faces[t];
        bool same = face.corners.size() == 3 && std::uint32_t(face.material) == triangle.m_pa;
        for (size_t k = 0; same && k < 3; ++k)
        {
            same = face.corners[k].vertex == expected[k][0] &&
                   face.corners[k].normal == expected[k][1] &&
                   face.corners[k].texCoord == expected[k][2];
        }
        if (!same && ++mismatches <= 5)
        {
            ADD_FAILURE() << "triangle " << t << " read otherwise";
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H
