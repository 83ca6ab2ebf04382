// Single meshes of any shape through the object entry: only Vorn::Exception escapes, every
// returned mesh object is one appleseed can use (indices in range, unit normals and tangents), its
// triangles are those of the faces, and the input is unchanged.

#include "FuzzInput.h"
#include "MeshInput.h"

#include "VornAppleseed/ObjectAlgo.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const VornScene::MeshPrimitivePtr mesh = MeshInput::mesh(in);
    if (!mesh)
        return 0;
    const Vorn::ObjectPtr before = mesh->copy();

    foundation::auto_release_ptr<renderer::Object> object;
    if (FuzzInput::onlyVornExceptions(
            [&] { object.reset(VornAppleseed::ObjectAlgo::convert(mesh.get())); }))
    {
        const auto& meshObject = static_cast<const renderer::MeshObject&>(*object);
        MeshInput::checkMeshObject(meshObject);
        size_t triangles = 0;
        for (const int faceSize : mesh->verticesPerFace()->readable())
            triangles += size_t(faceSize - 2);
        FuzzInput::check(meshObject.get_triangle_count() == triangles,
                         "triangle count differs from the faces'");
        FuzzInput::check(meshObject.get_motion_segment_count() == 0, "a static mesh has keys");
    }
    FuzzInput::check(mesh->isEqualTo(before.get()), "the input mesh changed");
    return 0;
}
