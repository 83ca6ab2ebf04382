/*
 * Builds hostile meshes and checks what conversion makes of them. A mesh is drawn in two stages:
 * faces, ids and points go through the toolkit's own construction, which may refuse them, and
 * further variables are then written straight into the finished mesh. Callers therefore have to
 * handle a null result, and a mesh that is returned may still be inconsistent. The check for
 * converted objects stops the run at the first broken invariant.
 */
#ifndef VORNAPPLESEED_FUZZ_MESH_INPUT_H
#define VORNAPPLESEED_FUZZ_MESH_INPUT_H

// Meshes drawn from the fuzzer's bytes, and what every converted mesh object must satisfy.

#include "FuzzInput.h"
#include "MeshTestUtils.h"

#include "VornScene/MeshPrimitive.h"

#include <limits>
#include <string>
#include <vector>

namespace MeshInput
{

using VornScene::PrimitiveVariable;

// Random face sizes (the toolkit refuses those below 3, and the mesh is then null), vertex ids
// around the "P" count, and optional variables of every type, interpolation, size and index array.
inline VornScene::MeshPrimitivePtr mesh(FuzzInput::Source& in)
{
    const int pointCount = in.in(0, 24);
    std::vector<int> faceSizes(in.in(0, 12));
    std::vector<int> ids;
    for (int& size : faceSizes)
    {
        // One draw in five allows sizes 0 to 8; the rest stay at 3 to 5, so that many meshes get
        // past construction.
        size = in.in(0, 4) == 0 ? in.in(0, 8) : in.in(3, 5);
        for (int k = 0; k < size; ++k)
        {
            // Valid ids run from 0 to pointCount - 1. With 4 points the upper limit is 5, so 4 and
            // 5 are out of range, and one draw in sixteen also allows -1.
            int id = in.in(in.in(0, 15) == 0 ? -1 : 0, pointCount + 1);
            if (in.in(0, 31) == 31)
                id = std::numeric_limits<int>::max();
            ids.push_back(id);
        }
    }
    std::vector<Imath::V3f> points(pointCount);
    for (Imath::V3f& point : points)
        point = Imath::V3f(in.finite(1e6f), in.finite(1e6f), in.finite(1e6f));

    VornScene::MeshPrimitivePtr result;
    const auto make = [&] { result = MeshTestUtils::makeMesh(faceSizes, ids, points); };
    if (!FuzzInput::onlyVornExceptions(make))
        return nullptr;

    // "P" is among the names, so the points given at construction can be replaced by values of
    // another type or size, or by null. A name drawn twice keeps its last variable.
    const char* names[] = {"P", "uv", "N", "uTangent", "Cs"};
    const int variableCount = in.in(0, 4);
    for (int n = 0; n < variableCount; ++n)
    {
        const auto interpolation = static_cast<PrimitiveVariable::Interpolation>(in.in(0, 5));
        // The limit exceeds one value per face corner: with 4 ids, sizes run from 0 to 14,
        // covering too few, matching and too many.
        const size_t size = in.in<size_t>(0, 3 * ids.size() + 2);
        Vorn::DataPtr data;
        switch (in.in(0, 4))
        {
        case 0:
        {
            std::vector<Imath::V3f> values(size);
            for (Imath::V3f& value : values)
                value = in.direction();
            data = new Vorn::V3fVectorData(values);
            break;
        }
        case 1:
        {
            std::vector<Imath::V2f> values(size);
            for (Imath::V2f& value : values)
                value = Imath::V2f(in.anyFloat(), in.anyFloat());
            data = new Vorn::V2fVectorData(values);
            break;
        }
        case 2:
            data = new Vorn::FloatVectorData(in.floats(size));
            break;
        case 3:
            data = in.data();
            break;
        // Leaves the data null, so a variable without data is tried too.
        default:
            break;
        }
        Vorn::IntVectorDataPtr indices;
        if (in.boolean())
        {
            std::vector<int> positions(in.in<size_t>(0, 3 * ids.size() + 2));
            // Valid positions are 0 to size - 1, so -1, size and size + 1 are the bad ones.
            for (int& position : positions)
                position = in.in(-1, int(size) + 1);
            indices = new Vorn::IntVectorData(positions);
        }
        const std::string name = in.pick(names);
        result->variables[name] = PrimitiveVariable(interpolation, data, indices);
    }
    return result;
}

// What appleseed relies on in every mesh object the library returns.
inline void checkMeshObject(const renderer::MeshObject& mesh)
{
    // The test helper's result is used as a plain value, and its message goes into the failure
    // text.
    const testing::AssertionResult valid = MeshTestUtils::meetsAppleseedInvariants(mesh);
    FuzzInput::check(bool(valid), "mesh object breaks appleseed's invariants", valid.message());
}

} // namespace MeshInput

#endif // VORNAPPLESEED_FUZZ_MESH_INPUT_H
