// Subdivision cages of any shape, with creases and corners of any ids and sharpnesses, refined at
// any level and by any rules through the object entries, static and moving: only Vorn::Exception
// escapes, every returned mesh object is one appleseed can use, it holds the cage's triangles (not
// refined) or two per refined quad, and the inputs are unchanged.

#include "FuzzInput.h"
#include "MeshInput.h"

#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

using VornAppleseed::SubdivisionOptions;

// Crease and corner arrays around the mesh's vertex ids; the toolkit refuses the bad ones.
void addSharpness(FuzzInput::Source& in, VornScene::MeshPrimitive& cage)
{
    // Up to INT_MAX, which a vertex id of INT_MAX makes one more than.
    const int vertices =
        int(std::min<size_t>(cage.variableSize(VornScene::PrimitiveVariable::Vertex),
                             size_t(std::numeric_limits<int>::max())));
    const auto id = [&] { return in.in(-1, vertices); };
    const auto sharpness = [&] { return in.boolean() ? in.finite(12.0f) : in.anyFloat(); };
    if (in.boolean())
    {
        std::vector<int> lengths(in.in(0, 4));
        std::vector<int> ids;
        for (int& length : lengths)
        {
            length = in.in(0, 5);
            for (int k = 0; k < length; ++k)
                ids.push_back(id());
        }
        // One per crease or one per edge, mostly; now and then neither.
        const size_t edges = ids.size() >= lengths.size() ? ids.size() - lengths.size() : 0;
        std::vector<float> sharpnesses(in.boolean() ? lengths.size() : edges + in.in(0, 1));
        for (float& value : sharpnesses)
            value = sharpness();
        FuzzInput::onlyVornExceptions(
            [&]
            {
                cage.setCreases(new Vorn::IntVectorData(lengths), new Vorn::IntVectorData(ids),
                                new Vorn::FloatVectorData(sharpnesses));
            });
    }
    if (in.boolean())
    {
        std::vector<int> ids(in.in(0, 4));
        std::vector<float> sharpnesses(ids.size() + (in.in(0, 7) == 0 ? 1 : 0));
        for (int& value : ids)
            value = id();
        for (float& value : sharpnesses)
            value = sharpness();
        FuzzInput::onlyVornExceptions(
            [&] {
                cage.setCorners(new Vorn::IntVectorData(ids),
                                new Vorn::FloatVectorData(sharpnesses));
            });
    }
}

// The second sample: "P" moved by an offset, and now and then an "N" of its own that may not
// follow the first sample's.
void deform(FuzzInput::Source& in, VornScene::MeshPrimitive& sample)
{
    const auto p = sample.variables.find("P");
    if (p != sample.variables.end())
    {
        if (auto* points = Vorn::runTimeCast<Vorn::V3fVectorData>(p->second.data.get()))
        {
            const Imath::V3f offset(in.finite(10.0f), in.finite(10.0f), in.finite(10.0f));
            for (Imath::V3f& point : points->writable())
                point += offset;
        }
    }
    if (in.in(0, 3) == 0)
    {
        std::vector<Imath::V3f> normals(in.in<size_t>(0, 40));
        for (Imath::V3f& normal : normals)
            normal = in.direction();
        sample.variables["N"] = VornScene::PrimitiveVariable(
            static_cast<VornScene::PrimitiveVariable::Interpolation>(in.in(0, 5)),
            new Vorn::V3fVectorData(normals));
    }
}

// Any level, rules out of range included, but never one whose refined mesh would take more than a
// moment: the level is lowered until it stays below some 4000 faces.
SubdivisionOptions options(FuzzInput::Source& in, size_t corners)
{
    SubdivisionOptions result;
    result.level = in.in(-2, 10);
    while (result.level > 1 && (std::uint64_t(corners) << (2 * (result.level - 1))) > 4000)
        --result.level;
    result.boundary = static_cast<SubdivisionOptions::Boundary>(in.in(0, 3));
    result.faceVarying = static_cast<SubdivisionOptions::FaceVaryingLinear>(in.in(0, 6));
    // Mostly the machine's budget; now and then one small enough to refuse a refinement.
    result.memoryBudget = in.in(0, 3) == 0 ? size_t(in.in(0, 4000000)) : 0;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    const VornScene::MeshPrimitivePtr mesh = MeshInput::mesh(in);
    if (!mesh)
        return 0;
    const VornScene::MeshPrimitivePtr cage = MeshTestUtils::asCatmullClark(*mesh);
    addSharpness(in, *cage);
    const size_t corners = cage->vertexIds()->readable().size();
    const SubdivisionOptions subdivision = options(in, corners);
    const bool moving = in.boolean();
    const VornScene::MeshPrimitivePtr later = cage->copy();
    if (moving)
        deform(in, *later);
    const Vorn::ObjectPtr before = cage->copy();
    const Vorn::ObjectPtr laterBefore = later->copy();

    foundation::auto_release_ptr<renderer::Object> object;
    if (FuzzInput::onlyVornExceptions(
            [&]
            {
                if (moving)
                {
                    const std::vector<float> times = in.boolean() ? std::vector<float>{0.0f, 1.0f}
                                                                  : std::vector<float>{0.0f, 0.5f};
                    object.reset(VornAppleseed::ObjectAlgo::convert(
                        {cage.get(), later.get()}, times, 0.0f, 1.0f, subdivision));
                }
                else
                {
                    object.reset(VornAppleseed::ObjectAlgo::convert(cage.get(), subdivision));
                }
            }))
    {
        const auto& meshObject = static_cast<const renderer::MeshObject&>(*object);
        MeshInput::checkMeshObject(meshObject);
        const size_t triangles = meshObject.get_triangle_count();
        const size_t cageTriangles = corners - 2 * cage->numFaces();
        // Refined, every corner of the cage is a quad at level 1 and four at each level after.
        const size_t refined =
            subdivision.level > 0 ? 2 * (corners << (2 * (subdivision.level - 1))) : 0;
        const bool boundaryFacesLeftOut =
            subdivision.boundary == SubdivisionOptions::Boundary::None;
        FuzzInput::check(triangles == cageTriangles || triangles == refined ||
                             (boundaryFacesLeftOut && triangles < refined && triangles % 2 == 0),
                         "triangle count is neither the cage's nor the refined quads'");
        FuzzInput::check(meshObject.get_motion_segment_count() == (moving ? 1u : 0u),
                         "motion segments differ from the samples'");
    }
    FuzzInput::check(cage->isEqualTo(before.get()) && later->isEqualTo(laterBefore.get()),
                     "an input mesh changed");
    return 0;
}
