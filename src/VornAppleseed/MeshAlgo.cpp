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
#include <string_view>
#include <vector>

namespace
{

using VornAppleseed::Detail::covers;
using VornAppleseed::Detail::hasInterpolation;
using VornAppleseed::Detail::holdsExactly;
using VornAppleseed::Detail::indexValues;
using VornAppleseed::Detail::Interpolations;
using VornAppleseed::Detail::Normaliser;
using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::Detail::warnCleaned;
using VornAppleseed::Detail::warnType;
using VornAppleseed::MeshAlgo::Detail::BaseLayout;
using VornAppleseed::MeshAlgo::Detail::CornerIndices;
using VornAppleseed::MeshAlgo::Detail::CornerSource;
using VornAppleseed::MeshAlgo::Detail::DirectionLayout;
using VornAppleseed::MeshAlgo::Detail::gvector;
using VornAppleseed::MeshAlgo::Detail::MeshVariables;
using VornAppleseed::MeshAlgo::Detail::pushValues;
using VornAppleseed::MeshAlgo::Detail::StoredDirections;
using VornAppleseed::MeshAlgo::Detail::texCoordData;
using VornAppleseed::MeshAlgo::Detail::threeFloatData;
using VornAppleseed::MeshAlgo::Detail::Triangulation;
using VornAppleseed::MeshAlgo::Detail::V2fValues;
using VornAppleseed::MeshAlgo::Detail::V3fValues;
using VornScene::PrimitiveVariable;

// On a mesh whose faces are split, a face-varying variable (`found`, of `valueCount` values and
// the index values `indices`, if any) must hold one value (or index) per corner exactly to follow
// the corners into the triangles. Returns false otherwise, after warning why when `report`.
bool followsCorners(const OptionalVariable& variable, const PrimitiveVariable& found,
                    size_t valueCount, const std::vector<int>* indices,
                    const Triangulation& triangulation, bool report = true)
{
    return found.interpolation != PrimitiveVariable::FaceVarying ||
           !triangulation.changesCorners() ||
           holdsExactly(variable, indices ? indices->size() : valueCount, indices != nullptr,
                        triangulation.cornerCount(), report);
}

CornerIndices convertTexCoords(const BaseLayout& base, renderer::MeshObject& meshObject)
{
    using VornAppleseed::MeshAlgo::Detail::TexCoords;
    const PrimitiveVariable* uv = base.variables.texCoords;
    const V2fValues* data = uv ? texCoordData(*uv) : nullptr;
    if (!data ||
        !hasInterpolation(TexCoords, *uv, VornAppleseed::MeshAlgo::Detail::TexCoordInterpolations))
    {
        return {};
    }
    const bool faceVarying = uv->interpolation == PrimitiveVariable::FaceVarying;
    const Triangulation& triangulation = base.triangulation;
    const std::vector<Imath::V2f>& values = data->readable();
    const std::vector<int>* indices = indexValues(*uv);
    if (!followsCorners(TexCoords, *uv, values.size(), indices, triangulation))
    {
        return {};
    }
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
            indices->data()};
}

// "N" or "uTangent" as the base conversion reads it, where the mesh's variables hold it, and where
// its values go.
struct DirectionVariable
{
    OptionalVariable variable;
    Interpolations accepted;
    const PrimitiveVariable* MeshVariables::*found;
    // Pointers to members let "N" and "uTangent" share one code path. Being constant expressions,
    // they can be reached through a template argument.
    void (renderer::MeshObject::*reserve)(size_t);
    size_t (renderer::MeshObject::*push)(const renderer::GVector3&);
};

constexpr DirectionVariable NormalValues = {
    VornAppleseed::MeshAlgo::Detail::Normals, VornAppleseed::MeshAlgo::Detail::NormalInterpolations,
    &MeshVariables::normals, &renderer::MeshObject::reserve_vertex_normals,
    &renderer::MeshObject::push_vertex_normal};
constexpr DirectionVariable TangentValues = {
    VornAppleseed::MeshAlgo::Detail::Tangents,
    VornAppleseed::MeshAlgo::Detail::TangentInterpolations, &MeshVariables::tangents,
    &renderer::MeshObject::reserve_vertex_tangents, &renderer::MeshObject::push_vertex_tangent};

// What the conversion stores of `kind` (an index array is not consulted): None when its values
// are unusable, after the warning that says why when `report`.
StoredDirections storedDirections(const DirectionVariable& kind, const BaseLayout& base,
                                  bool report)
{
    const PrimitiveVariable* found = base.variables.*kind.found;
    if (!found)
    {
        return {};
    }
    const V3fValues* data = threeFloatData(found->data.get());
    if (!data)
    {
        if (report)
        {
            warnType(kind.variable, found->data.get(), "V3fVectorData");
        }
        return {};
    }
    if (!hasInterpolation(kind.variable, *found, kind.accepted, report))
    {
        return {};
    }
    const bool faceVarying = found->interpolation == PrimitiveVariable::FaceVarying;
    const Triangulation& triangulation = base.triangulation;
    const std::vector<Imath::V3f>& values = data->readable();
    const size_t valueCount = values.size();
    if (!followsCorners(kind.variable, *found, valueCount, indexValues(*found), triangulation,
                        report))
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
    return perTriangleCorner
               ? StoredDirections{DirectionLayout::PerTriangleCorner, triangleCorners, &values}
               : StoredDirections{DirectionLayout::AsStored, valueCount, &values};
}

// Pushes the normalised values of `Kind` as storedDirections() decides, after its warning when
// they are unusable. `Kind` is a template argument so that the loop calls its push directly.
template <const DirectionVariable& Kind>
DirectionLayout pushDirections(const BaseLayout& base, renderer::MeshObject& meshObject)
{
    const StoredDirections stored = storedDirections(Kind, base, true);
    if (stored.layout == DirectionLayout::None)
    {
        return DirectionLayout::None;
    }
    Normaliser normalise;
    pushValues(
        *stored.values, base.triangulation, stored.layout == DirectionLayout::PerTriangleCorner,
        [&](size_t count) { (meshObject.*Kind.reserve)(count); },
        [&](const Imath::V3f& value) VORN_ALWAYS_INLINE
        { (meshObject.*Kind.push)(gvector(normalise(value))); });
    warnCleaned(Kind.variable, normalise, stored.count);
    return stored.layout;
}

} // namespace

VornAppleseed::MeshAlgo::Detail::MeshVariables
VornAppleseed::MeshAlgo::Detail::meshVariables(const VornScene::Primitive& primitive)
{
    MeshVariables found;
    for (const auto& [name, variable] : primitive.variables)
    {
        // Compared with names of known lengths, which the compiler does without a call.
        const std::string_view key = name;
        if (key == "N")
        {
            found.normals = &variable;
        }
        else if (key == "P")
        {
            found.points = &variable;
        }
        else if (key == "uTangent")
        {
            found.tangents = &variable;
        }
        else if (key == "uv")
        {
            found.texCoords = &variable;
            // The map is in the order of the names' bytes: nothing after "uv" is one of them.
            break;
        }
        else if (!key.empty() && static_cast<unsigned char>(key[0]) > 'u')
        {
            break;
        }
    }
    return found;
}

const VornAppleseed::MeshAlgo::Detail::V3fValues*
VornAppleseed::MeshAlgo::Detail::vertexPositions(const VornScene::Primitive& primitive,
                                                 const PrimitiveVariable* p)
{
    // As the toolkit's accessor for Vertex "P" decides, which refuses an indexed one with its own
    // text, left to it to say.
    if (p && p->interpolation == PrimitiveVariable::Vertex && p->indices)
    {
        primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    }
    const V3fValues* data = p && p->interpolation == PrimitiveVariable::Vertex
                                ? threeFloatData(p->data.get())
                                : nullptr;
    if (!data)
    {
        throw Vorn::Exception(NoVertexP);
    }
    return data;
}

const VornAppleseed::MeshAlgo::Detail::V3fValues*
VornAppleseed::MeshAlgo::Detail::vertexPositions(const VornScene::Primitive& primitive)
{
    return vertexPositions(primitive, meshVariables(primitive).points);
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
    const MeshVariables variables = meshVariables(mesh);
    const std::vector<Imath::V3f>& points = vertexPositions(mesh, variables.points)->readable();
    // Checked here, the triangle loops need no checks.
    const size_t vertexCount = vertexCountWithin(mesh, points);
    // Made in place: a layout filled in afterwards is first cleared with a block store that the
    // reads right after it wait for, which a conversion of a few faces notices.
    return {variables, &points, vertexCount, Triangulation(mesh, points)};
}

VornAppleseed::MeshAlgo::Detail::StoredDirections
VornAppleseed::MeshAlgo::Detail::storedNormals(const BaseLayout& base)
{
    return storedDirections(NormalValues, base, false);
}

VornAppleseed::MeshAlgo::Detail::StoredDirections
VornAppleseed::MeshAlgo::Detail::storedTangents(const BaseLayout& base)
{
    return storedDirections(TangentValues, base, false);
}

renderer::MeshObject* VornAppleseed::MeshAlgo::Detail::convertMesh(const BaseLayout& base)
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

    const CornerIndices texCoords = convertTexCoords(base, *meshObject);
    CornerIndices normals;
    if (pushDirections<NormalValues>(base, *meshObject) != DirectionLayout::None)
    {
        normals.source = base.variables.normals->interpolation == PrimitiveVariable::FaceVarying
                             ? CornerSource::TriangleCorner
                             : CornerSource::Vertex;
    }
    pushDirections<TangentValues>(base, *meshObject);

    pushTriangles(base.triangulation, base.triangulation.ids(), normals, texCoords,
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
    return Detail::convertMesh(Detail::baseLayout(*mesh));
}
