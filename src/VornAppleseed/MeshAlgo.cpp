#include "VornAppleseed/MeshAlgo.h"

#include "VornScene/MeshAlgo.h"
#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <boost/format.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using VornScene::PrimitiveVariable;

// Read through the plain typed-data class: it has the type id of Vorn::V3fVectorData (so the
// is-a test is the same) and is also the right static type for typed data made without a
// geometric interpretation.
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;
using V2fValues = Vorn::TypedData<std::vector<Imath::V2f>>;

const char* const WarningContext = "ToAppleseedMeshConverter::doConversion";
const char* const UnsupportedPrimitive = "Unsupported primitive";
const char* const NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";

// An optional variable of the base conversion, with the word its warnings use for what is then
// not generated.
struct OptionalVariable
{
    const char* name;
    const char* generated;
};

const OptionalVariable TexCoords = {"uv", "uvs"};
const OptionalVariable Normals = {"N", "normals"};
const OptionalVariable Tangents = {"uTangent", "tangents"};

// The triangulated mesh as the index patching reads it.
struct Topology
{
    const std::vector<int>& vertexIds;
    // One more than the largest vertex id: what a per-vertex variable must cover.
    size_t vertexCount;

    // The number of values (or indices) a variable of `interpolation` is read at.
    size_t needed(PrimitiveVariable::Interpolation interpolation) const
    {
        return interpolation == PrimitiveVariable::FaceVarying ? vertexIds.size() : vertexCount;
    }
};

bool isPerVertex(PrimitiveVariable::Interpolation interpolation)
{
    return interpolation == PrimitiveVariable::Vertex ||
           interpolation == PrimitiveVariable::Varying;
}

const char* typeNameOf(const Vorn::Data* data)
{
    return data ? data->typeName() : "null";
}

void warn(const boost::format& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, WarningContext, message);
}

void warnInterpolation(const OptionalVariable& variable)
{
    warn(
        boost::format("Variable \"%1%\" has unsupported interpolation type - not generating %2%.") %
        variable.name % variable.generated);
}

std::string countProblem(size_t count, const char* what, size_t needed)
{
    return str(boost::format("has %1% %2% where %3% are needed") % count % what % needed);
}

// Why `valueCount` values, read through `indices` when there are some, cannot give a value to
// each of the first `needed` elements; empty when they can.
std::string coverageProblem(size_t valueCount, const Vorn::IntVectorData* indices, size_t needed)
{
    if (!indices)
    {
        return valueCount < needed ? countProblem(valueCount, "values", needed) : std::string();
    }
    const std::vector<int>& positions = indices->readable();
    if (positions.size() < needed)
    {
        return countProblem(positions.size(), "indices", needed);
    }
    for (size_t i = 0; i < needed; ++i)
    {
        if (positions[i] < 0 || size_t(positions[i]) >= valueCount)
        {
            return str(boost::format("has index %1% at position %2% outside its %3% values") %
                       positions[i] % i % valueCount);
        }
    }
    return std::string();
}

void warnUnusable(const OptionalVariable& variable, const std::string& problem)
{
    warn(boost::format("Variable \"%1%\" %2% - not generating %3%.") % variable.name % problem %
         variable.generated);
}

// Checks once, before the values are pushed, that the triangles will only read what exists, so
// the patching loops need no checks; warns and returns false otherwise.
bool covers(const OptionalVariable& variable, size_t valueCount, const Vorn::IntVectorData* indices,
            size_t needed)
{
    const std::string problem = coverageProblem(valueCount, indices, needed);
    if (problem.empty())
    {
        return true;
    }
    warnUnusable(variable, problem);
    return false;
}

const PrimitiveVariable* findVariable(const VornScene::Primitive& primitive, const char* name)
{
    const auto it = primitive.variables.find(name);
    return it == primitive.variables.end() ? nullptr : &it->second;
}

bool isPerFace(PrimitiveVariable::Interpolation interpolation)
{
    return interpolation == PrimitiveVariable::Uniform ||
           interpolation == PrimitiveVariable::FaceVarying;
}

// The number of values of the optional variables' data types; 0 for any other data.
size_t valueCount(const Vorn::Data* data)
{
    if (const V2fValues* uvs = Vorn::runTimeCast<V2fValues>(data))
    {
        return uvs->readable().size();
    }
    if (const V3fValues* directions = Vorn::runTimeCast<V3fValues>(data))
    {
        return directions->readable().size();
    }
    return 0;
}

// Why the triangulation cannot rearrange `variable` of `mesh`, a mesh that needs triangulating:
// a uniform or face-varying variable needs one value (or index) per face or corner exactly, and
// data of a type the conversion reads. Empty when it can.
std::string rearrangementProblem(const VornScene::MeshPrimitive& mesh,
                                 const PrimitiveVariable& variable)
{
    if (!isPerFace(variable.interpolation))
    {
        return std::string();
    }
    const size_t needed = mesh.variableSize(variable.interpolation);
    if (variable.indices)
    {
        const size_t count = variable.indices->readable().size();
        return count == needed ? std::string() : countProblem(count, "indices", needed);
    }
    const size_t count = valueCount(variable.data.get());
    return count == needed ? std::string() : countProblem(count, "values", needed);
}

// The triangulated mesh that the conversion reads "uv", "N" and "uTangent" from. Only these are
// triangulated: the mesh's other variables never reach appleseed. One the triangulation could not
// rearrange is left out, so that bad optional data costs a warning where the conversion meets it
// rather than the whole mesh.
VornScene::MeshPrimitivePtr triangulateOptionalVariables(const VornScene::MeshPrimitive& mesh)
{
    // Shares the mesh's topology and arrays, which the triangulation only reads.
    const VornScene::MeshPrimitivePtr input = new VornScene::MeshPrimitive(mesh);
    input->variables.clear();
    const bool triangles = mesh.maxVerticesPerFace() <= 3;
    for (const char* name : {TexCoords.name, Normals.name, Tangents.name})
    {
        const PrimitiveVariable* found = findVariable(mesh, name);
        if (found && (triangles || rearrangementProblem(mesh, *found).empty()))
        {
            input->variables.emplace(name, *found);
        }
    }
    return VornScene::MeshAlgo::triangulate(input.get());
}

// An optional variable as the conversion tests it (on the input mesh) and as it reads its values
// (on the triangulated mesh; null when the triangulation could not rearrange it).
struct OptionalData
{
    const PrimitiveVariable* input;
    const PrimitiveVariable* triangulated;
};

OptionalData findOptional(const VornScene::MeshPrimitive& mesh,
                          const VornScene::MeshPrimitive& triangulated, const char* name)
{
    return {findVariable(mesh, name), findVariable(triangulated, name)};
}

// Warns, when `found` could not be triangulated, why, and returns false.
bool triangulated(const OptionalVariable& variable, const VornScene::MeshPrimitive& mesh,
                  const OptionalData& found)
{
    if (found.triangulated)
    {
        return true;
    }
    warnUnusable(variable, rearrangementProblem(mesh, *found.input));
    return false;
}

renderer::GVector3 normalised(const Imath::V3f& v)
{
    const float length = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    if (length > 0.0f)
    {
        const float r = 1.0f / length;
        return renderer::GVector3(v.x * r, v.y * r, v.z * r);
    }
    // Zero, or not a number: appleseed needs some direction, and x alone is the cheapest fix.
    return renderer::GVector3(1.0f, v.y, v.z);
}

typedef std::uint32_t renderer::Triangle::*CornerField;
const CornerField TexCoordFields[3] = {&renderer::Triangle::m_a0, &renderer::Triangle::m_a1,
                                       &renderer::Triangle::m_a2};
const CornerField NormalFields[3] = {&renderer::Triangle::m_n0, &renderer::Triangle::m_n1,
                                     &renderer::Triangle::m_n2};

// Sets `fields` of every triangle t to indexOf(corner, vertex id) for its corners 3t + k.
template <typename IndexOf>
void setCornerIndices(std::vector<renderer::Triangle>& triangles, const std::vector<int>& vertexIds,
                      const CornerField (&fields)[3], IndexOf indexOf)
{
    const size_t count = triangles.size();
    for (size_t t = 0; t < count; ++t)
    {
        renderer::Triangle& triangle = triangles[t];
        for (size_t k = 0; k < 3; ++k)
        {
            const size_t corner = 3 * t + k;
            triangle.*fields[k] =
                static_cast<std::uint32_t>(indexOf(corner, size_t(vertexIds[corner])));
        }
    }
}

void convertTexCoords(const VornScene::MeshPrimitive& mesh,
                      const VornScene::MeshPrimitive& triangulatedMesh, const Topology& topology,
                      renderer::MeshObject& meshObject, std::vector<renderer::Triangle>& triangles)
{
    const OptionalData found = findOptional(mesh, triangulatedMesh, TexCoords.name);
    const PrimitiveVariable* tested = found.input;
    // Only this exact type holds texture coordinates; anything else named "uv" is not ours.
    if (!tested || !tested->data || tested->data->typeId() != Vorn::V2fVectorDataTypeId)
    {
        return;
    }
    const bool faceVarying = tested->interpolation == PrimitiveVariable::FaceVarying;
    if (!faceVarying && !isPerVertex(tested->interpolation))
    {
        warnInterpolation(TexCoords);
        return;
    }
    if (!triangulated(TexCoords, mesh, found))
    {
        return;
    }
    const PrimitiveVariable* uv = found.triangulated;
    const std::vector<Imath::V2f>& values =
        static_cast<const V2fValues*>(uv->data.get())->readable();
    const Vorn::IntVectorData* indices = uv->indices.get();
    if (!covers(TexCoords, values.size(), indices, topology.needed(uv->interpolation)))
    {
        return;
    }

    meshObject.reserve_tex_coords(values.size());
    for (const Imath::V2f& value : values)
    {
        meshObject.push_tex_coords(renderer::GVector2(value.x, value.y));
    }

    const std::vector<int>& ids = topology.vertexIds;
    if (indices)
    {
        const std::vector<int>& positions = indices->readable();
        if (faceVarying)
        {
            setCornerIndices(triangles, ids, TexCoordFields,
                             [&positions](size_t corner, size_t) { return positions[corner]; });
        }
        else
        {
            setCornerIndices(triangles, ids, TexCoordFields,
                             [&positions](size_t, size_t vertex) { return positions[vertex]; });
        }
    }
    else if (faceVarying)
    {
        setCornerIndices(triangles, ids, TexCoordFields,
                         [](size_t corner, size_t) { return corner; });
    }
    else
    {
        setCornerIndices(triangles, ids, TexCoordFields,
                         [](size_t, size_t vertex) { return vertex; });
    }
}

// "N" or "uTangent" as the base conversion reads it, and where its values go.
struct DirectionVariable
{
    OptionalVariable variable;
    bool acceptsFaceVarying;
    void (renderer::MeshObject::*reserve)(size_t);
    size_t (renderer::MeshObject::*push)(const renderer::GVector3&);
};

const DirectionVariable NormalValues = {Normals, true,
                                        &renderer::MeshObject::reserve_vertex_normals,
                                        &renderer::MeshObject::push_vertex_normal};
const DirectionVariable TangentValues = {Tangents, false,
                                         &renderer::MeshObject::reserve_vertex_tangents,
                                         &renderer::MeshObject::push_vertex_tangent};

// Pushes the normalised values of `kind` (its index array is not consulted) and returns their
// interpolation; Invalid, with nothing pushed, after the warning that says why they are unusable.
PrimitiveVariable::Interpolation pushDirections(const VornScene::MeshPrimitive& mesh,
                                                const VornScene::MeshPrimitive& triangulatedMesh,
                                                const DirectionVariable& kind,
                                                const Topology& topology,
                                                renderer::MeshObject& meshObject)
{
    const OptionalData found = findOptional(mesh, triangulatedMesh, kind.variable.name);
    if (!found.input)
    {
        return PrimitiveVariable::Invalid;
    }
    if (!Vorn::runTimeCast<V3fValues>(found.input->data.get()))
    {
        warn(boost::format(
                 "Variable \"%1%\" has unsupported type \"%2%\" (expected V3fVectorData).") %
             kind.variable.name % typeNameOf(found.input->data.get()));
        return PrimitiveVariable::Invalid;
    }
    const PrimitiveVariable::Interpolation interpolation = found.input->interpolation;
    if (!(isPerVertex(interpolation) ||
          (kind.acceptsFaceVarying && interpolation == PrimitiveVariable::FaceVarying)))
    {
        warnInterpolation(kind.variable);
        return PrimitiveVariable::Invalid;
    }
    if (!triangulated(kind.variable, mesh, found))
    {
        return PrimitiveVariable::Invalid;
    }
    const std::vector<Imath::V3f>& values =
        static_cast<const V3fValues*>(found.triangulated->data.get())->readable();
    if (!covers(kind.variable, values.size(), nullptr, topology.needed(interpolation)))
    {
        return PrimitiveVariable::Invalid;
    }
    (meshObject.*kind.reserve)(values.size());
    for (const Imath::V3f& value : values)
    {
        (meshObject.*kind.push)(normalised(value));
    }
    return interpolation;
}

void convertNormals(const VornScene::MeshPrimitive& mesh,
                    const VornScene::MeshPrimitive& triangulatedMesh, const Topology& topology,
                    renderer::MeshObject& meshObject, std::vector<renderer::Triangle>& triangles)
{
    const PrimitiveVariable::Interpolation interpolation =
        pushDirections(mesh, triangulatedMesh, NormalValues, topology, meshObject);
    if (interpolation == PrimitiveVariable::FaceVarying)
    {
        setCornerIndices(triangles, topology.vertexIds, NormalFields,
                         [](size_t corner, size_t) { return corner; });
    }
    else if (interpolation != PrimitiveVariable::Invalid)
    {
        setCornerIndices(triangles, topology.vertexIds, NormalFields,
                         [](size_t, size_t vertex) { return vertex; });
    }
}

// The keyed form of "N" or "uTangent": what the base mesh object holds of it and where a key's
// values go.
struct KeyedDirections
{
    const char* name;
    const char* missing;
    size_t (renderer::MeshObject::*count)() const;
    void (renderer::MeshObject::*setPose)(size_t, size_t, const renderer::GVector3&);
};

const KeyedDirections KeyedNormals = {"N", "MeshPrimitive missing normals in motion sample.",
                                      &renderer::MeshObject::get_vertex_normal_count,
                                      &renderer::MeshObject::set_vertex_normal_pose};
const KeyedDirections KeyedTangents = {"uTangent",
                                       "MeshPrimitive missing tangents in motion sample.",
                                       &renderer::MeshObject::get_vertex_tangent_count,
                                       &renderer::MeshObject::set_vertex_tangent_pose};

// Keys follow what the base kept: when it has none of these, the sample's are not read at all.
void setDirectionPoses(renderer::MeshObject* mesh, size_t keyIndex,
                       const VornScene::Primitive& sample, const KeyedDirections& kind)
{
    const size_t count = (mesh->*kind.count)();
    if (count == 0)
    {
        return;
    }
    const PrimitiveVariable* found = findVariable(sample, kind.name);
    if (!found)
    {
        throw Vorn::Exception(kind.missing);
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(found->data.get());
    if (!data)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "unsupported type \"%2%\" (expected V3fVectorData).") %
                              kind.name % typeNameOf(found->data.get()));
    }
    const std::vector<Imath::V3f>& values = data->readable();
    if (values.size() != count)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "different interpolation than first deformation "
                                            "sample.") %
                              kind.name);
    }
    for (size_t i = 0; i < count; ++i)
    {
        (mesh->*kind.setPose)(i, keyIndex, normalised(values[i]));
    }
}

// Precondition: `sample` is a mesh primitive (checked by the caller for every sample).
void setMeshKey(renderer::MeshObject* mesh, size_t keyIndex, const Vorn::Object* sample)
{
    const VornScene::Primitive& primitive = *static_cast<const VornScene::Primitive*>(sample);
    const V3fValues* p = primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    const std::vector<Imath::V3f>& points = p->readable();
    // Every pose is addressed by a vertex of the base: another count cannot line up.
    if (points.size() != mesh->get_vertex_count())
    {
        throw Vorn::Exception("MeshPrimitive \"P\" primitive variable has different number of "
                              "values than first deformation sample.");
    }
    for (size_t i = 0; i < points.size(); ++i)
    {
        mesh->set_vertex_pose(i, keyIndex,
                              renderer::GVector3(points[i].x, points[i].y, points[i].z));
    }
    setDirectionPoses(mesh, keyIndex, primitive, KeyedNormals);
    setDirectionPoses(mesh, keyIndex, primitive, KeyedTangents);
}

const Vorn::Object* objectOf(const Vorn::Object* sample)
{
    return sample;
}

const Vorn::Object* objectOf(const boost::intrusive_ptr<Vorn::Object>& sample)
{
    return sample.get();
}

template <typename Samples>
renderer::MeshObject* convertSamples(const Samples& samples)
{
    const size_t count = samples.size();
    if (count & (count - 1))
    {
        throw Vorn::Exception("Number of motion samples must be a power of 2.");
    }
    if (count == 0)
    {
        throw Vorn::Exception("Number of motion samples must be at least 1.");
    }
    for (const auto& sample : samples)
    {
        if (!Vorn::runTimeCast<VornScene::MeshPrimitive>(objectOf(sample)))
        {
            throw Vorn::Exception(UnsupportedPrimitive);
        }
    }

    foundation::auto_release_ptr<renderer::MeshObject> mesh(
        VornAppleseed::MeshAlgo::convert(objectOf(samples[0])));
    mesh->set_motion_segment_count(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        setMeshKey(mesh.get(), i - 1, objectOf(samples[i]));
    }
    return mesh.release();
}

} // namespace

renderer::MeshObject* VornAppleseed::MeshAlgo::convert(const Vorn::Object* object)
{
    const VornScene::MeshPrimitive* mesh = Vorn::runTimeCast<VornScene::MeshPrimitive>(object);
    if (!mesh)
    {
        throw Vorn::Exception(UnsupportedPrimitive);
    }
    const V3fValues* p = mesh->variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    const std::vector<Imath::V3f>& points = p->readable();
    // The toolkit refuses negative ids when the mesh is made, so the largest id is the only one
    // that can fall outside "P"; checked here, the triangle loops need no checks.
    const size_t vertexCount = mesh->variableSize(PrimitiveVariable::Vertex);
    if (vertexCount > points.size())
    {
        throw Vorn::Exception(boost::format("MeshPrimitive vertex id %1% is out of range: \"P\" "
                                            "primitive variable has %2% values.") %
                              (vertexCount - 1) % points.size());
    }

    foundation::auto_release_ptr<renderer::MeshObject> meshObject =
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray());
    const size_t materialSlot = meshObject->push_material_slot("default");

    meshObject->reserve_vertices(points.size());
    for (const Imath::V3f& point : points)
    {
        meshObject->push_vertex(renderer::GVector3(point.x, point.y, point.z));
    }

    const VornScene::MeshPrimitivePtr triangulated = triangulateOptionalVariables(*mesh);
    const Topology topology = {triangulated->vertexIds()->readable(), vertexCount};
    const std::vector<int>& ids = topology.vertexIds;
    const size_t triangleCount = triangulated->numFaces();

    // Filled field by field: the record is plain data, and the library's constructors are out of
    // line, which costs a call per triangle on production-size meshes.
    renderer::Triangle record;
    record.m_n0 = record.m_n1 = record.m_n2 = renderer::Triangle::None;
    record.m_a0 = record.m_a1 = record.m_a2 = renderer::Triangle::None;
    record.m_pa = static_cast<std::uint32_t>(materialSlot);
    std::vector<renderer::Triangle> triangles;
    triangles.reserve(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        record.m_v0 = static_cast<std::uint32_t>(ids[3 * t]);
        record.m_v1 = static_cast<std::uint32_t>(ids[3 * t + 1]);
        record.m_v2 = static_cast<std::uint32_t>(ids[3 * t + 2]);
        triangles.push_back(record);
    }

    convertTexCoords(*mesh, *triangulated, topology, *meshObject, triangles);
    convertNormals(*mesh, *triangulated, topology, *meshObject, triangles);
    pushDirections(*mesh, *triangulated, TangentValues, topology, *meshObject);

    meshObject->reserve_triangles(triangleCount);
    for (const renderer::Triangle& triangle : triangles)
    {
        meshObject->push_triangle(triangle);
    }
    return meshObject.release();
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<const Vorn::Object*>& samples)
{
    return convertSamples(samples);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples)
{
    return convertSamples(samples);
}
