#include "VornAppleseed/MeshAlgo.h"

#include "AlwaysInline.h"
#include "MeshConversion.h"
#include "MeshRecords.h"
#include "MessageText.h"
#include "Triangulation.h"
#include "ValueCleanup.h"
#include "VariableChecks.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <cstdint>
#include <vector>

namespace
{

using VornAppleseed::Detail::covers;
using VornAppleseed::Detail::dataOfType;
using VornAppleseed::Detail::findVariable;
using VornAppleseed::Detail::hasInterpolation;
using VornAppleseed::Detail::holdsExactly;
using VornAppleseed::Detail::Interpolations;
using VornAppleseed::Detail::Normaliser;
using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::Detail::warnCleaned;
using VornAppleseed::MeshAlgo::Detail::BaseLayout;
using VornAppleseed::MeshAlgo::Detail::CornerIndices;
using VornAppleseed::MeshAlgo::Detail::CornerSource;
using VornAppleseed::MeshAlgo::Detail::DirectionLayout;
using VornAppleseed::MeshAlgo::Detail::gvector;
using VornAppleseed::MeshAlgo::Detail::pushValues;
using VornAppleseed::MeshAlgo::Detail::StoredDirections;
using VornAppleseed::MeshAlgo::Detail::texCoordData;
using VornAppleseed::MeshAlgo::Detail::Triangulation;
using VornAppleseed::MeshAlgo::Detail::V2fValues;
using VornAppleseed::MeshAlgo::Detail::V3fValues;
using VornScene::PrimitiveVariable;

// On a mesh whose faces are split, a face-varying variable must hold one value (or index) per
// corner exactly to follow the corners into the triangles. Returns false otherwise, after
// warning why when `report`.
bool followsCorners(const OptionalVariable& variable, const PrimitiveVariable& found,
                    size_t valueCount, const Triangulation& triangulation, bool report = true)
{
    return found.interpolation != PrimitiveVariable::FaceVarying ||
           !triangulation.changesCorners() ||
           holdsExactly(variable, found, valueCount, triangulation.cornerCount(), report);
}

CornerIndices convertTexCoords(const VornScene::MeshPrimitive& mesh, const BaseLayout& base,
                               renderer::MeshObject& meshObject)
{
    using VornAppleseed::MeshAlgo::Detail::TexCoords;
    const PrimitiveVariable* uv = findVariable(mesh, TexCoords.name);
    const V2fValues* data = uv ? texCoordData(*uv) : nullptr;
    if (!data ||
        !hasInterpolation(TexCoords, *uv, VornAppleseed::MeshAlgo::Detail::TexCoordInterpolations))
    {
        return {};
    }
    const bool faceVarying = uv->interpolation == PrimitiveVariable::FaceVarying;
    const Triangulation& triangulation = base.triangulation;
    const std::vector<Imath::V2f>& values = data->readable();
    if (!followsCorners(TexCoords, *uv, values.size(), triangulation))
    {
        return {};
    }
    const Vorn::IntVectorData* indices = uv->indices.get();
    if (!covers(TexCoords, values.size(), indices,
                faceVarying ? triangulation.cornerCount() : base.vertexCount))
    {
        return {};
    }

    // Face-varying values without indices are pushed corner by corner as the triangles use them.
    const bool perTriangleCorner = faceVarying && !indices && triangulation.changesCorners();
    pushValues(
        values, triangulation, perTriangleCorner,
        [&meshObject](size_t count) { meshObject.reserve_tex_coords(count); },
        [&meshObject](const Imath::V2f& value)
        { meshObject.push_tex_coords(renderer::GVector2(value.x, value.y)); });

    if (!indices)
    {
        return {faceVarying ? CornerSource::TriangleCorner : CornerSource::Vertex, nullptr};
    }
    return {faceVarying ? CornerSource::IndexedCorner : CornerSource::IndexedVertex,
            indices->readable().data()};
}

// "N" or "uTangent" as the base conversion reads it, and where its values go.
struct DirectionVariable
{
    OptionalVariable variable;
    Interpolations accepted;
    void (renderer::MeshObject::*reserve)(size_t);
    size_t (renderer::MeshObject::*push)(const renderer::GVector3&);
};

constexpr DirectionVariable NormalValues = {
    VornAppleseed::MeshAlgo::Detail::Normals, VornAppleseed::MeshAlgo::Detail::NormalInterpolations,
    &renderer::MeshObject::reserve_vertex_normals, &renderer::MeshObject::push_vertex_normal};
constexpr DirectionVariable TangentValues = {VornAppleseed::MeshAlgo::Detail::Tangents,
                                             VornAppleseed::MeshAlgo::Detail::TangentInterpolations,
                                             &renderer::MeshObject::reserve_vertex_tangents,
                                             &renderer::MeshObject::push_vertex_tangent};

// What the conversion stores of `kind` (an index array is not consulted): None when its values
// are unusable, after the warning that says why when `report`.
StoredDirections storedDirections(const VornScene::MeshPrimitive& mesh,
                                  const DirectionVariable& kind, const BaseLayout& base,
                                  bool report)
{
    const PrimitiveVariable* found = findVariable(mesh, kind.variable.name);
    if (!found)
    {
        return {};
    }
    const V3fValues* data = dataOfType<V3fValues>(kind.variable, *found, "V3fVectorData", report);
    if (!data || !hasInterpolation(kind.variable, *found, kind.accepted, report))
    {
        return {};
    }
    const bool faceVarying = found->interpolation == PrimitiveVariable::FaceVarying;
    const Triangulation& triangulation = base.triangulation;
    const size_t valueCount = data->readable().size();
    if (!followsCorners(kind.variable, *found, valueCount, triangulation, report))
    {
        return {};
    }
    const bool perTriangleCorner = faceVarying && !found->indices && triangulation.changesCorners();
    const size_t triangleCorners = 3 * triangulation.triangleCount();
    // Face-varying normals are read at the triangles' corners 3t + k.
    if (!covers(kind.variable, perTriangleCorner ? triangleCorners : valueCount, nullptr,
                faceVarying ? triangleCorners : base.vertexCount, report))
    {
        return {};
    }
    return perTriangleCorner ? StoredDirections{DirectionLayout::PerTriangleCorner, triangleCorners}
                             : StoredDirections{DirectionLayout::AsStored, valueCount};
}

// Pushes the normalised values of `Kind` as storedDirections() decides, after its warning when
// they are unusable. `Kind` is a template argument so that the loop calls its push directly.
template <const DirectionVariable& Kind>
DirectionLayout pushDirections(const VornScene::MeshPrimitive& mesh, const BaseLayout& base,
                               renderer::MeshObject& meshObject)
{
    const StoredDirections stored = storedDirections(mesh, Kind, base, true);
    if (stored.layout == DirectionLayout::None)
    {
        return DirectionLayout::None;
    }
    const std::vector<Imath::V3f>& values =
        static_cast<const V3fValues*>(findVariable(mesh, Kind.variable.name)->data.get())
            ->readable();
    Normaliser normalise;
    pushValues(
        values, base.triangulation, stored.layout == DirectionLayout::PerTriangleCorner,
        [&](size_t count) { (meshObject.*Kind.reserve)(count); },
        [&](const Imath::V3f& value) VORN_ALWAYS_INLINE
        { (meshObject.*Kind.push)(gvector(normalise(value))); });
    warnCleaned(Kind.variable, normalise, stored.count);
    return stored.layout;
}

} // namespace

const VornAppleseed::MeshAlgo::Detail::V3fValues*
VornAppleseed::MeshAlgo::Detail::vertexPositions(const VornScene::Primitive& primitive)
{
    const V3fValues* p = primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    return p;
}

size_t VornAppleseed::MeshAlgo::Detail::vertexCountWithin(const VornScene::MeshPrimitive& mesh,
                                                          const std::vector<Imath::V3f>& points)
{
    // The toolkit refuses negative ids when the mesh is made, so the largest id is the only one
    // that can fall outside "P".
    const size_t vertexCount = mesh.variableSize(PrimitiveVariable::Vertex);
    if (vertexCount > points.size())
    {
        throw Vorn::Exception(VornAppleseed::MessageText::compose(
            "MeshPrimitive vertex id ", vertexCount - 1,
            " is out of range: \"P\" primitive variable has ", points.size(), " values."));
    }
    return vertexCount;
}

VornAppleseed::MeshAlgo::Detail::BaseLayout
VornAppleseed::MeshAlgo::Detail::baseLayout(const VornScene::MeshPrimitive& mesh)
{
    BaseLayout base;
    base.points = &vertexPositions(mesh)->readable();
    // Checked here, the triangle loops need no checks.
    base.vertexCount = vertexCountWithin(mesh, *base.points);
    base.triangulation = Triangulation(mesh, *base.points);
    return base;
}

VornAppleseed::MeshAlgo::Detail::StoredDirections
VornAppleseed::MeshAlgo::Detail::storedNormals(const VornScene::MeshPrimitive& mesh,
                                               const BaseLayout& base)
{
    return storedDirections(mesh, NormalValues, base, false);
}

VornAppleseed::MeshAlgo::Detail::StoredDirections
VornAppleseed::MeshAlgo::Detail::storedTangents(const VornScene::MeshPrimitive& mesh,
                                                const BaseLayout& base)
{
    return storedDirections(mesh, TangentValues, base, false);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::Detail::convertMesh(const VornScene::MeshPrimitive& mesh,
                                             const BaseLayout& base)
{
    const std::vector<Imath::V3f>& points = *base.points;
    foundation::auto_release_ptr<renderer::MeshObject> meshObject =
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray());
    const size_t materialSlot = meshObject->push_material_slot("default");

    meshObject->reserve_vertices(points.size());
    for (const Imath::V3f& point : points)
    {
        meshObject->push_vertex(gvector(point));
    }

    const CornerIndices texCoords = convertTexCoords(mesh, base, *meshObject);
    CornerIndices normals;
    if (pushDirections<NormalValues>(mesh, base, *meshObject) != DirectionLayout::None)
    {
        normals.source =
            findVariable(mesh, Normals.name)->interpolation == PrimitiveVariable::FaceVarying
                ? CornerSource::TriangleCorner
                : CornerSource::Vertex;
    }
    pushDirections<TangentValues>(mesh, base, *meshObject);

    pushTriangles(base.triangulation, mesh.vertexIds()->readable().data(), normals, texCoords,
                  static_cast<std::uint32_t>(materialSlot), *meshObject);
    return meshObject.release();
}

renderer::MeshObject* VornAppleseed::MeshAlgo::convert(const Vorn::Object* object)
{
    const VornScene::MeshPrimitive* mesh = Vorn::runTimeCast<VornScene::MeshPrimitive>(object);
    if (!mesh)
    {
        throw Vorn::Exception(Detail::UnsupportedPrimitive);
    }
    return Detail::convertMesh(*mesh, Detail::baseLayout(*mesh));
}
