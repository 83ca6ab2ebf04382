#ifndef VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H
#define VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H

// A reader of appleseed's .binarymesh files written on the file format's own terms: versions 1
// (plain) and 3 (LZ4 blocks), each a series of meshes to the end of the content. Like
// TestFolder.h it needs nothing of the project, so that the bundled appleseed layer's tests share
// it with the library's.

#include "BinaryFileBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_BINARY_MESH_FILE_READER_H
