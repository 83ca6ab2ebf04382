// Builds a small polygon mesh with the scene toolkit, triangulates it and prints what it did.

#include "Vorn/TypedData.h"
#include "VornScene/MeshAlgo.h"
#include "VornScene/MeshPrimitive.h"

#include <iostream>

int main()
{
    // A quad and a pentagon sharing an edge.
    Vorn::IntVectorDataPtr verticesPerFace = new Vorn::IntVectorData({4, 5});
    Vorn::IntVectorDataPtr vertexIds = new Vorn::IntVectorData({0, 1, 2, 3, 1, 4, 5, 6, 2});
    Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2.5f, 0.5f, 0}, {2, 1, 0}});
    VornScene::MeshPrimitivePtr mesh =
        new VornScene::MeshPrimitive(verticesPerFace, vertexIds, "linear", p);

    VornScene::MeshPrimitivePtr triangles = VornScene::MeshAlgo::triangulate(mesh.get());

    std::cout << "mesh: " << mesh->numFaces() << " faces, " << p->readable().size()
              << " vertices\n";
    std::cout << "triangulated: " << triangles->numFaces() << " triangles\n";
    const std::vector<int>& ids = triangles->vertexIds()->readable();
    for (size_t t = 0; t < triangles->numFaces(); ++t)
    {
        std::cout << "  triangle " << t << ": " << ids[3 * t] << " " << ids[3 * t + 1] << " "
                  << ids[3 * t + 2] << "\n";
    }
    return 0;
}
