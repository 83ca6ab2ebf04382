/*
 * Converts a model's meshes one by one into renderer objects, printing a line for each and timing
 * the successful conversions. Both motion samples are prepared first, in two vectors that share
 * the model's mesh order, and the loop pairs them by position. A library exception costs the mesh
 * concerned its object, while the others go on. Results come back in holders that release the
 * object when destroyed, so the caller owns them.
 */
#include "Meshes.h"

#include "Throughput.h"

#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "Vorn/Exception.h"
#include "Vorn/GeometricTypedData.h"
#include "VornScene/MeshPrimitive.h"

#include "renderer/api/object.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <chrono>
#include <iostream>

namespace
{

// A copy of `mesh` moved by a tenth of its width along x.
VornScene::MeshPrimitivePtr movedCopy(const VornScene::MeshPrimitive& mesh)
{
    VornScene::MeshPrimitivePtr moved = Vorn::runTimeCast<VornScene::MeshPrimitive>(mesh.copy());
    // The mesh must carry "P" as a V3f vector, since the result is used directly. The shift is
    // written through the copy because `mesh` itself serves as the first sample.
    std::vector<Imath::V3f>& points = moved->variableData<Vorn::V3fVectorData>("P")->writable();
    Imath::Box3f bound;
    for (const Imath::V3f& point : points)
    {
        bound.extendBy(point);
    }
    const float width = bound.isEmpty() ? 0.0f : bound.size().x;
    // A width of 4 moves the copy by 0.4. A mesh with no extent along x moves by a fixed 0.1, so
    // that the two samples still differ.
    const Imath::V3f offset(width > 0.0f ? 0.1f * width : 0.1f, 0.0f, 0.0f);
    for (Imath::V3f& point : points)
    {
        point += offset;
    }
    return moved;
}

// `mesh`'s faces and variables as a Catmull-Clark subdivision cage.
VornScene::MeshPrimitivePtr asCage(const VornScene::MeshPrimitive& mesh)
{
    // Built without positions: "P" arrives with the variables assigned next.
    VornScene::MeshPrimitivePtr cage =
        new VornScene::MeshPrimitive(mesh.verticesPerFace(), mesh.vertexIds(), "catmullClark");
    cage->variables = mesh.variables;
    return cage;
}

} // namespace

// A unique_ptr does not call its deleter when it holds null, so refused meshes never reach this.
void Meshes::Releaser::operator()(renderer::Object* object) const
{
    object->release();
}

Meshes::Conversion Meshes::convert(const std::string& fileName, const ModelLoader::Model& model,
                                   const VornAppleseed::SubdivisionOptions* subdivision)
{
    std::cout << "Model " << fileName << ": " << model.meshes.size() << " polygon mesh"
              << (model.meshes.size() == 1 ? "" : "es");
    if (model.skippedMeshes > 0)
    {
        std::cout << " (" << model.skippedMeshes << " of points or lines only skipped)";
    }
    std::cout << "\n";
    if (subdivision)
    {
        std::cout << "Subdivision: level " << subdivision->level
                  << ", each mesh refined as a Catmull-Clark cage\n";
    }

    // Both motion samples of every mesh exist before the clock starts: only the conversions count.
    std::vector<VornScene::MeshPrimitivePtr> meshes;
    std::vector<VornScene::MeshPrimitivePtr> moved;
    for (const ModelLoader::Mesh& mesh : model.meshes)
    {
        meshes.push_back(subdivision ? asCage(*mesh.primitive) : mesh.primitive);
        // Copied from the entry just added, not from the model, so that under subdivision both
        // samples are cages.
        moved.push_back(movedCopy(*meshes.back()));
    }

    Conversion conversion;
    size_t faces = 0;
    std::chrono::steady_clock::duration conversionTime{};
    for (size_t i = 0; i < model.meshes.size(); ++i)
    {
        const VornScene::MeshPrimitive& mesh = *meshes[i];
        // Added before the attempt, with a null object, so a refused mesh keeps its place and name
        // in the result.
        conversion.meshes.push_back({model.meshes[i].name, nullptr});
        std::cout << "  mesh \"" << model.meshes[i].name << "\": faces " << mesh.numFaces();
        try
        {
            const auto start = std::chrono::steady_clock::now();
            // Plain pointers: `meshes` and `moved` keep both samples alive during the call.
            const std::vector<const Vorn::Object*> samples = {&mesh, moved[i].get()};
            conversion.meshes.back().object.reset(
                subdivision
                    ? VornAppleseed::ObjectAlgo::convert(samples, {0.0f, 1.0f}, 0.0f, 1.0f,
                                                         *subdivision)
                    : VornAppleseed::ObjectAlgo::convert(samples, {0.0f, 1.0f}, 0.0f, 1.0f));
            // An exception skips this line and the face count below, so refused meshes weigh on
            // neither side of the throughput.
            conversionTime += std::chrono::steady_clock::now() - start;
        }
        catch (const Vorn::Exception& e)
        {
            std::cout << ", not converted: " << e.what() << "\n";
            ++conversion.refused;
            continue;
        }
        // Counts the faces given to the library, before any refinement, so subdivided runs are
        // measured by their cage faces.
        faces += mesh.numFaces();

        const auto* converted =
            static_cast<const renderer::MeshObject*>(conversion.meshes.back().object.get());
        // Keys are one more than the segments between them: two samples make one segment and two
        // keys.
        std::cout << ", triangles " << converted->get_triangle_count() << ", vertices "
                  << converted->get_vertex_count() << ", normals "
                  << converted->get_vertex_normal_count() << ", uvs "
                  << converted->get_tex_coords_count() << ", motion keys "
                  << converted->get_motion_segment_count() + 1 << "\n";
    }

    std::cout << "Conversion: " << Throughput::text(faces, "faces", conversionTime) << "\n";
    return conversion;
}
