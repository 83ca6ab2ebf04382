/*
 * Turns a mesh into triangles by fanning each face from its first corner. While it builds the fans
 * it records which face and which corner every output value came from, then uses those two lists
 * to rearrange the per-face and per-corner variables. Vertex ids keep their numbers, so variables
 * of the other interpolations are carried over as they are. The variables are checked before any
 * triangle is built.
 */
#include "VornScene/MeshAlgo.h"

#include "VectorData.h"

#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <algorithm>

namespace VornScene
{

namespace
{

// Where each value of a triangulated variable comes from: for each triangle its original face,
// and for each triangle corner its position in the original vertex-id list.
struct TriangleSources
{
    // One entry per triangle, used as the map for Uniform variables.
    std::vector<int> faces;
    // Three entries per triangle, used for FaceVarying variables. They are positions in the id
    // list, not vertex ids.
    std::vector<int> corners;
};

// Refuses, before any work, a variable that triangulate could not rearrange.
void validateVariable(const MeshPrimitive* mesh, const std::string& name,
                      const PrimitiveVariable& variable)
{
    if (variable.interpolation != PrimitiveVariable::Uniform &&
        variable.interpolation != PrimitiveVariable::FaceVarying)
    {
        return;
    }
    // An indexed variable is rearranged through its indices alone, so those are measured and its
    // data may have any type or length.
    const Vorn::Data* values = variable.indices ? variable.indices.get() : variable.data.get();
    size_t size = 0;
    if (!Detail::vectorDataSize(values, size))
    {
        throw Vorn::Exception(
            boost::format(
                "MeshAlgo::triangulate: primitive variable \"%1%\" has unsupported type \"%2%\"") %
            name % (values ? values->typeName() : "null"));
    }
    // The maps hold positions up to this size less one, so a shorter array would be read past its
    // end.
    const size_t expected = mesh->variableSize(variable.interpolation);
    if (size != expected)
    {
        throw Vorn::Exception(boost::format("MeshAlgo::triangulate: primitive variable \"%1%\" has "
                                            "%2% values where %3% are needed") %
                              name % size % expected);
    }
}

} // namespace

MeshPrimitivePtr MeshAlgo::triangulate(const MeshPrimitive* mesh, const Vorn::Canceller* canceller)
{
    if (!mesh)
    {
        throw Vorn::Exception("MeshAlgo::triangulate: the mesh is null");
    }
    // Faces have at least 3 vertices, so a maximum of 3 means triangles throughout; a mesh without
    // faces reports 0 and also returns here. The variables are then copied unchecked.
    if (mesh->maxVerticesPerFace() <= 3)
    {
        return mesh->copy();
    }
    for (const auto& [name, variable] : mesh->variables)
    {
        validateVariable(mesh, name, variable);
    }

    const std::vector<int>& sizes = mesh->verticesPerFace()->readable();
    const std::vector<int>& ids = mesh->vertexIds()->readable();
    // Every face of n >= 3 vertices gives n - 2 triangles.
    const size_t numTriangles = ids.size() - 2 * sizes.size();

    Vorn::IntVectorDataPtr triangleSizes = new Vorn::IntVectorData();
    triangleSizes->writable().assign(numTriangles, 3);
    Vorn::IntVectorDataPtr triangleIds = new Vorn::IntVectorData();
    std::vector<int>& outIds = triangleIds->writable();
    outIds.reserve(3 * numTriangles);
    TriangleSources sources;
    sources.faces.reserve(numTriangles);
    sources.corners.reserve(3 * numTriangles);

    int offset = 0;
    for (size_t face = 0; face < sizes.size(); ++face)
    {
        // Polls for cancellation at face 0 and then once per chunk, rather than on every face.
        if (face % Detail::ChunkSize == 0)
        {
            Vorn::Canceller::check(canceller);
        }
        const int size = sizes[face];
        // A quad at offset 0 gives corners 0 1 2 and 0 2 3; a pentagon after it, at offset 4,
        // gives 4 5 6, 4 6 7 and 4 7 8. That makes 9 - 2 * 2 = 5 triangles.
        for (int j = 1; j < size - 1; ++j)
        {
            for (const int corner : {offset, offset + j, offset + j + 1})
            {
                sources.corners.push_back(corner);
                outIds.push_back(ids[size_t(corner)]);
            }
            sources.faces.push_back(int(face));
        }
        offset += size;
    }

    // Every original id appears in some triangle, so the largest id, and with it the vertex count,
    // is unchanged and Vertex variables still fit. No points are passed: "P" arrives with the
    // other variables below.
    MeshPrimitivePtr result = new MeshPrimitive(triangleSizes, triangleIds, mesh->interpolation());
    for (const auto& [name, variable] : mesh->variables)
    {
        PrimitiveVariable carried(
            variable.interpolation, variable.data ? variable.data->copy() : Vorn::DataPtr(),
            variable.indices ? variable.indices->copy() : Vorn::IntVectorDataPtr());
        const std::vector<int>* map =
            variable.interpolation == PrimitiveVariable::Uniform       ? &sources.faces
            : variable.interpolation == PrimitiveVariable::FaceVarying ? &sources.corners
                                                                       : nullptr;
        // Only the indices are replaced; the copied data stays whole, so values shared between
        // corners stay shared.
        if (map && variable.indices)
        {
            carried.indices = Detail::gather(variable.indices.get(), *map, canceller);
        }
        else if (map)
        {
            Detail::dispatchVectorData(variable.data.get(), [&](const auto* typed)
                                       { carried.data = Detail::gather(typed, *map, canceller); });
        }
        result->variables.emplace(name, std::move(carried));
    }
    return result;
}

} // namespace VornScene
