/*
 * Pushes a triangulated mesh's triangle records into an appleseed mesh object. The sources of the
 * normal and texture-coordinate indices are known only at run time, so two nested switches turn
 * them into template arguments, and one loop compiled for that pair then builds and pushes the
 * records. The id and index arrays are read without bounds checks, so they must already be known
 * to cover the triangulation when pushTriangles() is called.
 */
#include "MeshRecords.h"

#include "AlwaysInline.h"

namespace
{

using VornAppleseed::MeshAlgo::Detail::CornerIndices;
using VornAppleseed::MeshAlgo::Detail::CornerSource;
using VornAppleseed::MeshAlgo::Detail::Triangulation;

// The index of a corner from `Source`, fixed at compile time so the triangle loop has no
// branches: the corner is number `triangleCorner` among the triangles' corners, at `corner`
// among the mesh's, on `vertex`.
template <CornerSource Source>
std::uint32_t cornerIndex(const int* indices, size_t triangleCorner, size_t corner, int vertex)
{
    if constexpr (Source == CornerSource::TriangleCorner)
    {
        // Matches values pushed one per triangle corner: triangle 2 has the indices 6, 7 and 8.
        return static_cast<std::uint32_t>(triangleCorner);
    }
    else if constexpr (Source == CornerSource::IndexedCorner)
    {
        // Triangles of one face that share a corner read the same entry here, whereas
        // TriangleCorner numbers that corner anew for each triangle.
        return static_cast<std::uint32_t>(indices[corner]);
    }
    else if constexpr (Source == CornerSource::Vertex)
    {
        return static_cast<std::uint32_t>(vertex);
    }
    else if constexpr (Source == CornerSource::IndexedVertex)
    {
        // The second of two lookups: a corner whose id is 5 takes indices[5].
        return static_cast<std::uint32_t>(indices[size_t(vertex)]);
    }
    else
    {
        return renderer::Triangle::None;
    }
}

// Pushes every triangle's record once, complete, in order. The record is filled field by field:
// it is plain data, and the library's constructors are out of line, which costs a call per
// triangle.
template <CornerSource Normal, CornerSource TexCoord>
void pushRecords(const Triangulation& triangulation, const int* ids, const CornerIndices& normals,
                 const CornerIndices& texCoords, std::uint32_t materialSlot,
                 renderer::MeshObject& mesh)
{
    // One record serves the whole loop. The material is the same for all triangles and is set
    // once; the nine index fields are overwritten for each triangle, so nothing carries over from
    // the one before.
    renderer::Triangle record;
    record.m_pa = materialSlot;
    // Rises by 3 per triangle, in step with pushValues(), which walks the triangulation the same
    // way when it pushes one value per triangle corner. A change of order in one must be made in
    // the other.
    size_t triangleCorner = 0;
    // May be null: only the two indexed sources read through it, and the same holds for `uv`.
    const int* n = normals.indices;
    const int* uv = texCoords.indices;
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c) VORN_ALWAYS_INLINE
        {
            // Ids must not be negative, as the casts below would turn -1 into 4294967295.
            const int va = ids[a];
            const int vb = ids[b];
            const int vc = ids[c];
            record.m_v0 = static_cast<std::uint32_t>(va);
            record.m_v1 = static_cast<std::uint32_t>(vb);
            record.m_v2 = static_cast<std::uint32_t>(vc);
            // For a quad split into corners 0 1 2 and 0 2 3, the second triangle has a = 0, b = 2,
            // c = 3 and triangleCorner = 3: TriangleCorner gives 3, 4, 5 and IndexedCorner gives
            // indices[0], indices[2], indices[3].
            record.m_n0 = cornerIndex<Normal>(n, triangleCorner, a, va);
            record.m_n1 = cornerIndex<Normal>(n, triangleCorner + 1, b, vb);
            record.m_n2 = cornerIndex<Normal>(n, triangleCorner + 2, c, vc);
            record.m_a0 = cornerIndex<TexCoord>(uv, triangleCorner, a, va);
            record.m_a1 = cornerIndex<TexCoord>(uv, triangleCorner + 1, b, vb);
            record.m_a2 = cornerIndex<TexCoord>(uv, triangleCorner + 2, c, vc);
            mesh.push_triangle(record);
            triangleCorner += 3;
        });
}

template <CornerSource Normal>
void pushRecordsWithNormals(const Triangulation& triangulation, const int* ids,
                            const CornerIndices& normals, const CornerIndices& texCoords,
                            std::uint32_t materialSlot, renderer::MeshObject& mesh)
{
    // Without a default, a compiler that warns about unhandled enumerators points here when a
    // CornerSource is added.
    switch (texCoords.source)
    {
    case CornerSource::None:
        return pushRecords<Normal, CornerSource::None>(triangulation, ids, normals, texCoords,
                                                       materialSlot, mesh);
    case CornerSource::TriangleCorner:
        return pushRecords<Normal, CornerSource::TriangleCorner>(triangulation, ids, normals,
                                                                 texCoords, materialSlot, mesh);
    case CornerSource::IndexedCorner:
        return pushRecords<Normal, CornerSource::IndexedCorner>(triangulation, ids, normals,
                                                                texCoords, materialSlot, mesh);
    case CornerSource::Vertex:
        return pushRecords<Normal, CornerSource::Vertex>(triangulation, ids, normals, texCoords,
                                                         materialSlot, mesh);
    case CornerSource::IndexedVertex:
        return pushRecords<Normal, CornerSource::IndexedVertex>(triangulation, ids, normals,
                                                                texCoords, materialSlot, mesh);
    }
}

// Three normal sources times five texture-coordinate sources make fifteen instances of the loop.
void pushAllRecords(const Triangulation& triangulation, const int* ids,
                    const CornerIndices& normals, const CornerIndices& texCoords,
                    std::uint32_t materialSlot, renderer::MeshObject& mesh)
{
    // Normals are never indexed: by vertex, by triangle corner or absent.
    switch (normals.source)
    {
    case CornerSource::Vertex:
        return pushRecordsWithNormals<CornerSource::Vertex>(triangulation, ids, normals, texCoords,
                                                            materialSlot, mesh);
    case CornerSource::TriangleCorner:
        return pushRecordsWithNormals<CornerSource::TriangleCorner>(triangulation, ids, normals,
                                                                    texCoords, materialSlot, mesh);
    // An indexed source would land here too and leave every record without normal indices, so
    // supporting one takes its own case.
    default:
        return pushRecordsWithNormals<CornerSource::None>(triangulation, ids, normals, texCoords,
                                                          materialSlot, mesh);
    }
}

} // namespace

void VornAppleseed::MeshAlgo::Detail::pushTriangles(const Triangulation& triangulation,
                                                    const int* ids, const CornerIndices& normals,
                                                    const CornerIndices& texCoords,
                                                    std::uint32_t materialSlot,
                                                    renderer::MeshObject& mesh)
{
    // Sets capacity only; the records are still appended one by one, without repeated
    // reallocation.
    mesh.reserve_triangles(triangulation.triangleCount());
    pushAllRecords(triangulation, ids, normals, texCoords, materialSlot, mesh);
}
