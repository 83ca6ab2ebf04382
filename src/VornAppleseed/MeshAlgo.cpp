#include "VornAppleseed/MeshAlgo.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

// --- Triangulation -----------------------------------------------------------------------------

struct Point2
{
    double x;
    double y;
};

double cross2(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

bool equal(const Point2& a, const Point2& b)
{
    return a.x == b.x && a.y == b.y;
}

// Whether `p` lies inside or on the counter-clockwise triangle (a, b, c).
bool inTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    const auto side = [&p](const Point2& from, const Point2& to)
    { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
    return side(a, b) >= 0.0 && side(b, c) >= 0.0 && side(c, a) >= 0.0;
}

// Working memory of the ear clipping, kept across faces so that a mesh of many concave faces
// allocates it once.
struct EarClipping
{
    std::vector<Imath::V3d> corners;
    std::vector<Point2> projected;
    std::vector<uint32_t> previous;
    std::vector<uint32_t> next;
};

// Newell's normal of the polygon: twice its vector area, well defined for non-planar faces too.
Imath::V3d newellNormal(const std::vector<Imath::V3d>& corners)
{
    Imath::V3d normal(0.0);
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Imath::V3d& a = corners[i];
        const Imath::V3d& b = corners[i + 1 == n ? 0 : i + 1];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

// True when some corner turns against `normal` by more than rounding: the fan (0, i, i + 1) of
// such a face can leave it. Faces without a usable normal (degenerate, or not finite) count as
// convex: the fan is all that can be done for them.
bool hasReflexCorner(const std::vector<Imath::V3d>& corners, const Imath::V3d& normal)
{
    const double normalLength2 = normal.length2();
    if (!(normalLength2 > 0.0) || !std::isfinite(normalLength2))
    {
        return false;
    }
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Imath::V3d in = corners[i] - corners[i == 0 ? n - 1 : i - 1];
        const Imath::V3d out = corners[i + 1 == n ? 0 : i + 1] - corners[i];
        const double turn = in.cross(out).dot(normal);
        // A relative tolerance keeps nearly straight corners of convex faces on the fan.
        if (turn < 0.0 && turn * turn > 1e-24 * in.length2() * out.length2() * normalLength2)
        {
            return true;
        }
    }
    return false;
}

// Splits the polygon held in `work.corners` into n - 2 triangles by ear clipping in the plane of
// `normal`, appending their corners (positions within the face, each triangle in the face's
// winding) to `triangles`. Returns false, with `triangles` unchanged, when no clean split exists
// (a self-intersecting or badly non-planar face leaves no ear somewhere).
bool clipEars(EarClipping& work, const Imath::V3d& normal, std::vector<uint32_t>& triangles)
{
    const uint32_t n = uint32_t(work.corners.size());
    // Axes u and v of the face's plane, with (u, v, normal) right-handed so that the face turns
    // counter-clockwise; measured in that plane, ears agree with the reflex-corner test.
    const Imath::V3d a(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
    const Imath::V3d least = a.x <= a.y && a.x <= a.z ? Imath::V3d(1, 0, 0)
                             : a.y <= a.z             ? Imath::V3d(0, 1, 0)
                                                      : Imath::V3d(0, 0, 1);
    const Imath::V3d w = normal.normalized();
    const Imath::V3d u = least.cross(w).normalized();
    const Imath::V3d v = w.cross(u);
    work.projected.resize(n);
    work.previous.resize(n);
    work.next.resize(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        work.projected[i] = {work.corners[i].dot(u), work.corners[i].dot(v)};
        work.previous[i] = i == 0 ? n - 1 : i - 1;
        work.next[i] = i + 1 == n ? 0 : i + 1;
    }

    const size_t start = triangles.size();
    const auto isEar = [&work](uint32_t corner)
    {
        const uint32_t before = work.previous[corner];
        const uint32_t after = work.next[corner];
        const Point2& p = work.projected[before];
        const Point2& q = work.projected[corner];
        const Point2& r = work.projected[after];
        if (!(cross2(p, q, r) > 0.0))
        {
            return false;
        }
        // Only a corner that does not turn left can block an ear, and not one standing on the
        // ear's own corners: a face that touches itself (a hole joined by a bridge edge) repeats
        // positions.
        for (uint32_t other = work.next[after]; other != before; other = work.next[other])
        {
            const Point2& o = work.projected[other];
            if (inTriangle(o, p, q, r) && !equal(o, p) && !equal(o, q) && !equal(o, r) &&
                !(cross2(work.projected[work.previous[other]], o,
                         work.projected[work.next[other]]) > 0.0))
            {
                return false;
            }
        }
        return true;
    };

    uint32_t corner = 0;
    uint32_t remaining = n;
    uint32_t tried = 0;
    while (remaining > 3)
    {
        if (isEar(corner))
        {
            const uint32_t before = work.previous[corner];
            const uint32_t after = work.next[corner];
            triangles.insert(triangles.end(), {before, corner, after});
            work.next[before] = after;
            work.previous[after] = before;
            --remaining;
            tried = 0;
            corner = after;
        }
        else if (++tried == remaining)
        {
            triangles.resize(start);
            return false;
        }
        else
        {
            corner = work.next[corner];
        }
    }
    triangles.insert(triangles.end(), {work.previous[corner], corner, work.next[corner]});
    return true;
}

// How the faces of a mesh become triangles: a convex face (every triangle and, in practice,
// nearly every quad) is the fan (0, i, i + 1) of its corners; a face with a reflex corner is split
// by ear clipping, and falls back to the fan where that fails. Only the split faces are stored,
// so walking the triangles costs no more than walking the faces.
class Triangulation
{
public:
    Triangulation() = default;

    // Precondition: every id is below points.size().
    Triangulation(const VornScene::MeshPrimitive& mesh, const std::vector<Imath::V3f>& points)
        : m_sizes(&mesh.verticesPerFace()->readable()),
          m_cornerCount(mesh.vertexIds()->readable().size()),
          m_triangleCount(m_cornerCount - 2 * m_sizes->size())
    {
        if (mesh.maxVerticesPerFace() <= 3)
        {
            return;
        }
        const std::vector<int>& ids = mesh.vertexIds()->readable();
        const std::vector<int>& sizes = *m_sizes;
        EarClipping work;
        size_t offset = 0;
        for (size_t face = 0; face < sizes.size(); ++face)
        {
            const size_t n = size_t(sizes[face]);
            if (n > 3)
            {
                work.corners.resize(n);
                for (size_t i = 0; i < n; ++i)
                {
                    const Imath::V3f& p = points[size_t(ids[offset + i])];
                    work.corners[i] = Imath::V3d(p.x, p.y, p.z);
                }
                const Imath::V3d normal = newellNormal(work.corners);
                if (hasReflexCorner(work.corners, normal) && clipEars(work, normal, m_splitCorners))
                {
                    m_splitFaces.push_back(face);
                }
            }
            offset += n;
        }
    }

    size_t cornerCount() const { return m_cornerCount; }

    size_t triangleCount() const { return m_triangleCount; }

    bool changesCorners() const { return m_triangleCount * 3 != m_cornerCount; }

    // Calls f(a, b, c) for every triangle in order, with the positions of its corners in the
    // mesh's vertex-id list (so also in a face-varying variable).
    template <typename F>
    void forEachTriangle(F&& f) const
    {
        if (!m_sizes)
        {
            return;
        }
        const std::vector<int>& sizes = *m_sizes;
        const size_t faceCount = sizes.size();
        const size_t none = std::numeric_limits<size_t>::max();
        size_t split = 0;
        size_t nextSplit = m_splitFaces.empty() ? none : m_splitFaces[0];
        const uint32_t* local = m_splitCorners.data();
        size_t offset = 0;
        for (size_t face = 0; face < faceCount; ++face)
        {
            const size_t n = size_t(sizes[face]);
            if (face == nextSplit)
            {
                for (size_t i = 2; i < n; ++i, local += 3)
                {
                    f(offset + local[0], offset + local[1], offset + local[2]);
                }
                ++split;
                nextSplit = split < m_splitFaces.size() ? m_splitFaces[split] : none;
            }
            else
            {
                for (size_t i = 2; i < n; ++i)
                {
                    f(offset, offset + i - 1, offset + i);
                }
            }
            offset += n;
        }
    }

private:
    const std::vector<int>* m_sizes = nullptr;
    size_t m_cornerCount = 0;
    size_t m_triangleCount = 0;
    // The faces split by ear clipping, ascending, and their triangles' corners within the face.
    std::vector<size_t> m_splitFaces;
    std::vector<uint32_t> m_splitCorners;
};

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

// --- Normalisation -----------------------------------------------------------------------------

// Scales directions to unit length, counting the values that are not finite.
struct Normaliser
{
    size_t notFinite = 0;

    renderer::GVector3 operator()(const Imath::V3f& v)
    {
        const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
        if (std::isnormal(s))
        {
            const float r = 1.0f / std::sqrt(s);
            return renderer::GVector3(v.x * r, v.y * r, v.z * r);
        }
        return outsideFloatRange(v);
    }

    // The squared length is zero, subnormal, infinite or not a number.
    renderer::GVector3 outsideFloatRange(const Imath::V3f& v)
    {
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
        {
            ++notFinite;
            return renderer::GVector3(1.0f, 0.0f, 0.0f);
        }
        Imath::V3f scaled = v;
        if (std::isinf(v.x) || std::isinf(v.y) || std::isinf(v.z))
        {
            ++notFinite;
            const auto unit = [](float c) { return std::isinf(c) ? std::copysign(1.0f, c) : 0.0f; };
            scaled = Imath::V3f(unit(v.x), unit(v.y), unit(v.z));
        }
        else
        {
            const float largest =
                std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
            if (largest == 0.0f)
            {
                // Zero: appleseed needs some direction, and x alone is the cheapest fix.
                return renderer::GVector3(1.0f, v.y, v.z);
            }
            // Divided rather than multiplied by a reciprocal, which overflows for subnormals.
            scaled = Imath::V3f(v.x / largest, v.y / largest, v.z / largest);
        }
        const float r =
            1.0f / std::sqrt((scaled.x * scaled.x + scaled.y * scaled.y) + scaled.z * scaled.z);
        return renderer::GVector3(scaled.x * r, scaled.y * r, scaled.z * r);
    }
};

void warn(const boost::format& message)
{
    Vorn::msg(Vorn::MessageHandler::Warning, WarningContext, message);
}

// One warning for all the directions made of one variable from values that were not finite.
void warnNotFinite(const OptionalVariable& variable, const Normaliser& normaliser, size_t made)
{
    if (normaliser.notFinite != 0)
    {
        warn(boost::format("Variable \"%1%\" has values that are not finite - %2% of %3% %4% "
                           "stored as unit directions.") %
             variable.name % normaliser.notFinite % made % variable.generated);
    }
}

// --- Optional variables ------------------------------------------------------------------------

bool isPerVertex(PrimitiveVariable::Interpolation interpolation)
{
    return interpolation == PrimitiveVariable::Vertex ||
           interpolation == PrimitiveVariable::Varying;
}

const char* typeNameOf(const Vorn::Data* data)
{
    return data ? data->typeName() : "null";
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
// the loops need no checks; warns and returns false otherwise.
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

// On a mesh whose faces are split, a face-varying variable must hold one value (or index) per
// corner exactly to follow the corners into the triangles. Warns why not and returns false.
bool followsCorners(const OptionalVariable& variable, const PrimitiveVariable& found,
                    const Triangulation& triangulation)
{
    if (found.interpolation != PrimitiveVariable::FaceVarying || !triangulation.changesCorners())
    {
        return true;
    }
    const size_t needed = triangulation.cornerCount();
    const size_t count =
        found.indices ? found.indices->readable().size() : valueCount(found.data.get());
    if (count == needed)
    {
        return true;
    }
    warnUnusable(variable, countProblem(count, found.indices ? "indices" : "values", needed));
    return false;
}

// Reserves room and pushes `values` as stored or, when `perTriangleCorner`, one per triangle
// corner in triangle order.
template <typename Value, typename Reserve, typename Push>
void pushValues(const std::vector<Value>& values, const Triangulation& triangulation,
                bool perTriangleCorner, Reserve reserve, Push push)
{
    if (!perTriangleCorner)
    {
        reserve(values.size());
        for (const Value& value : values)
        {
            push(value);
        }
        return;
    }
    reserve(3 * triangulation.triangleCount());
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c)
        {
            push(values[a]);
            push(values[b]);
            push(values[c]);
        });
}

// Where a triangle corner's normal or texture-coordinate index comes from.
enum class CornerSource
{
    None,
    // The corner's own number among the triangles' corners, 3t + k.
    TriangleCorner,
    // The variable's index array at the corner's position among the mesh's corners.
    IndexedCorner,
    // The corner's vertex id.
    Vertex,
    // The variable's index array at the corner's vertex id.
    IndexedVertex,
};

struct CornerIndices
{
    CornerSource source = CornerSource::None;
    const int* indices = nullptr;

    foundation::uint32 at(size_t triangleCorner, size_t corner, int vertex) const
    {
        switch (source)
        {
        case CornerSource::None:
            break;
        case CornerSource::TriangleCorner:
            return static_cast<foundation::uint32>(triangleCorner);
        case CornerSource::IndexedCorner:
            return static_cast<foundation::uint32>(indices[corner]);
        case CornerSource::Vertex:
            return static_cast<foundation::uint32>(vertex);
        case CornerSource::IndexedVertex:
            return static_cast<foundation::uint32>(indices[size_t(vertex)]);
        }
        return renderer::Triangle::None;
    }
};

// The mesh being converted, as the optional variables read it.
struct Topology
{
    const Triangulation& triangulation;
    // One more than the largest vertex id: what a per-vertex variable must cover.
    size_t vertexCount;
};

CornerIndices convertTexCoords(const VornScene::MeshPrimitive& mesh, const Topology& topology,
                               renderer::MeshObject& meshObject)
{
    const PrimitiveVariable* uv = findVariable(mesh, TexCoords.name);
    // Only this exact type holds texture coordinates; anything else named "uv" is not ours.
    if (!uv || !uv->data || uv->data->typeId() != Vorn::V2fVectorDataTypeId)
    {
        return {};
    }
    const bool faceVarying = uv->interpolation == PrimitiveVariable::FaceVarying;
    if (!faceVarying && !isPerVertex(uv->interpolation))
    {
        warnInterpolation(TexCoords);
        return {};
    }
    const Triangulation& triangulation = topology.triangulation;
    if (!followsCorners(TexCoords, *uv, triangulation))
    {
        return {};
    }
    const std::vector<Imath::V2f>& values =
        static_cast<const V2fValues*>(uv->data.get())->readable();
    const Vorn::IntVectorData* indices = uv->indices.get();
    if (!covers(TexCoords, values.size(), indices,
                faceVarying ? triangulation.cornerCount() : topology.vertexCount))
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

// How the base stored "N" or "uTangent", which its keys follow.
enum class DirectionLayout
{
    // Left out: the keys' values are not read.
    None,
    // As the variable holds them, one pushed value per value.
    AsStored,
    // One value per triangle corner, gathered from a face-varying variable of the mesh's corners.
    PerTriangleCorner,
};

// Pushes the normalised values of `kind` (an index array is not consulted) and says how; None,
// with nothing pushed, after the warning that says why they are unusable.
DirectionLayout pushDirections(const VornScene::MeshPrimitive& mesh, const DirectionVariable& kind,
                               const Topology& topology, renderer::MeshObject& meshObject)
{
    const PrimitiveVariable* found = findVariable(mesh, kind.variable.name);
    if (!found)
    {
        return DirectionLayout::None;
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(found->data.get());
    if (!data)
    {
        warn(boost::format(
                 "Variable \"%1%\" has unsupported type \"%2%\" (expected V3fVectorData).") %
             kind.variable.name % typeNameOf(found->data.get()));
        return DirectionLayout::None;
    }
    const bool faceVarying = found->interpolation == PrimitiveVariable::FaceVarying;
    if (!(isPerVertex(found->interpolation) || (kind.acceptsFaceVarying && faceVarying)))
    {
        warnInterpolation(kind.variable);
        return DirectionLayout::None;
    }
    const Triangulation& triangulation = topology.triangulation;
    if (!followsCorners(kind.variable, *found, triangulation))
    {
        return DirectionLayout::None;
    }
    const std::vector<Imath::V3f>& values = data->readable();
    const bool perTriangleCorner = faceVarying && !found->indices && triangulation.changesCorners();
    const size_t triangleCorners = 3 * triangulation.triangleCount();
    // Face-varying normals are read at the triangles' corners 3t + k.
    if (!covers(kind.variable, perTriangleCorner ? triangleCorners : values.size(), nullptr,
                faceVarying ? triangleCorners : topology.vertexCount))
    {
        return DirectionLayout::None;
    }
    Normaliser normalise;
    pushValues(
        values, triangulation, perTriangleCorner,
        [&](size_t count) { (meshObject.*kind.reserve)(count); },
        [&](const Imath::V3f& value) { (meshObject.*kind.push)(normalise(value)); });
    warnNotFinite(kind.variable, normalise, perTriangleCorner ? triangleCorners : values.size());
    return perTriangleCorner ? DirectionLayout::PerTriangleCorner : DirectionLayout::AsStored;
}

// What the keys of a deforming mesh need to know of its base.
struct BaseLayout
{
    Triangulation triangulation;
    DirectionLayout normals = DirectionLayout::None;
};

const V3fValues* vertexPositions(const VornScene::Primitive& primitive)
{
    const V3fValues* p = primitive.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(NoVertexP);
    }
    return p;
}

// The conversion of one mesh; fills `layout`, when given, for the keys.
renderer::MeshObject* convertMesh(const VornScene::MeshPrimitive& mesh, BaseLayout* layout)
{
    const std::vector<Imath::V3f>& points = vertexPositions(mesh)->readable();
    // The toolkit refuses negative ids when the mesh is made, so the largest id is the only one
    // that can fall outside "P"; checked here, the triangle loops need no checks.
    const size_t vertexCount = mesh.variableSize(PrimitiveVariable::Vertex);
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

    BaseLayout local;
    BaseLayout& base = layout ? *layout : local;
    base.triangulation = Triangulation(mesh, points);
    const Triangulation& triangulation = base.triangulation;
    const Topology topology = {triangulation, vertexCount};

    const CornerIndices texCoords = convertTexCoords(mesh, topology, *meshObject);
    base.normals = pushDirections(mesh, NormalValues, topology, *meshObject);
    CornerIndices normals;
    if (base.normals != DirectionLayout::None)
    {
        const PrimitiveVariable::Interpolation interpolation =
            findVariable(mesh, Normals.name)->interpolation;
        normals.source = interpolation == PrimitiveVariable::FaceVarying
                             ? CornerSource::TriangleCorner
                             : CornerSource::Vertex;
    }
    pushDirections(mesh, TangentValues, topology, *meshObject);

    // Each record is filled field by field and pushed once, complete: the record is plain data,
    // and the library's constructors are out of line, which costs a call per triangle.
    const int* ids = mesh.vertexIds()->readable().data();
    renderer::Triangle record;
    record.m_pa = static_cast<foundation::uint32>(materialSlot);
    meshObject->reserve_triangles(triangulation.triangleCount());
    size_t triangleCorner = 0;
    renderer::MeshObject& target = *meshObject;
    triangulation.forEachTriangle(
        [&](size_t a, size_t b, size_t c)
        {
            const int va = ids[a];
            const int vb = ids[b];
            const int vc = ids[c];
            record.m_v0 = static_cast<foundation::uint32>(va);
            record.m_v1 = static_cast<foundation::uint32>(vb);
            record.m_v2 = static_cast<foundation::uint32>(vc);
            record.m_n0 = normals.at(triangleCorner, a, va);
            record.m_n1 = normals.at(triangleCorner + 1, b, vb);
            record.m_n2 = normals.at(triangleCorner + 2, c, vc);
            record.m_a0 = texCoords.at(triangleCorner, a, va);
            record.m_a1 = texCoords.at(triangleCorner + 1, b, vb);
            record.m_a2 = texCoords.at(triangleCorner + 2, c, vc);
            target.push_triangle(record);
            triangleCorner += 3;
        });
    return meshObject.release();
}

// --- Deformation keys --------------------------------------------------------------------------

// The keyed form of "N" or "uTangent": what the base mesh object holds of it and where a key's
// values go.
struct KeyedDirections
{
    OptionalVariable variable;
    const char* missing;
    size_t (renderer::MeshObject::*count)() const;
    void (renderer::MeshObject::*setPose)(size_t, size_t, const renderer::GVector3&);
};

const KeyedDirections KeyedNormals = {Normals, "MeshPrimitive missing normals in motion sample.",
                                      &renderer::MeshObject::get_vertex_normal_count,
                                      &renderer::MeshObject::set_vertex_normal_pose};
const KeyedDirections KeyedTangents = {Tangents, "MeshPrimitive missing tangents in motion sample.",
                                       &renderer::MeshObject::get_vertex_tangent_count,
                                       &renderer::MeshObject::set_vertex_tangent_pose};

// Keys follow what the base kept: when it has none of these, the sample's are not read at all.
// Where the base gathered face-varying values into the triangles' corners, a key's face-varying
// values of the mesh's corners go through the same triangles.
void setDirectionPoses(renderer::MeshObject* mesh, size_t keyIndex,
                       const VornScene::Primitive& sample, const KeyedDirections& kind,
                       DirectionLayout layout, const Triangulation& triangulation)
{
    const size_t count = (mesh->*kind.count)();
    if (count == 0)
    {
        return;
    }
    const PrimitiveVariable* found = findVariable(sample, kind.variable.name);
    if (!found)
    {
        throw Vorn::Exception(kind.missing);
    }
    const V3fValues* data = Vorn::runTimeCast<V3fValues>(found->data.get());
    if (!data)
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "unsupported type \"%2%\" (expected V3fVectorData).") %
                              kind.variable.name % typeNameOf(found->data.get()));
    }
    const std::vector<Imath::V3f>& values = data->readable();
    Normaliser normalise;
    if (values.size() == count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            (mesh->*kind.setPose)(i, keyIndex, normalise(values[i]));
        }
    }
    else if (layout == DirectionLayout::PerTriangleCorner &&
             found->interpolation == PrimitiveVariable::FaceVarying && !found->indices &&
             values.size() == triangulation.cornerCount())
    {
        size_t i = 0;
        triangulation.forEachTriangle(
            [&](size_t a, size_t b, size_t c)
            {
                (mesh->*kind.setPose)(i, keyIndex, normalise(values[a]));
                (mesh->*kind.setPose)(i + 1, keyIndex, normalise(values[b]));
                (mesh->*kind.setPose)(i + 2, keyIndex, normalise(values[c]));
                i += 3;
            });
    }
    else
    {
        throw Vorn::Exception(boost::format("MeshPrimitive \"%1%\" primitive variable has "
                                            "different interpolation than first deformation "
                                            "sample.") %
                              kind.variable.name);
    }
    warnNotFinite(kind.variable, normalise, count);
}

// Precondition: `sample` is a mesh primitive (checked by the caller for every sample).
void setMeshKey(renderer::MeshObject* mesh, size_t keyIndex, const Vorn::Object* sample,
                const BaseLayout& base)
{
    const VornScene::Primitive& primitive = *static_cast<const VornScene::Primitive*>(sample);
    const std::vector<Imath::V3f>& points = vertexPositions(primitive)->readable();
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
    setDirectionPoses(mesh, keyIndex, primitive, KeyedNormals, base.normals, base.triangulation);
    // Tangents are per vertex: the triangulation does not rearrange them.
    setDirectionPoses(mesh, keyIndex, primitive, KeyedTangents, DirectionLayout::AsStored,
                      base.triangulation);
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

    BaseLayout base;
    foundation::auto_release_ptr<renderer::MeshObject> mesh(
        convertMesh(*static_cast<const VornScene::MeshPrimitive*>(objectOf(samples[0])), &base));
    mesh->set_motion_segment_count(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        setMeshKey(mesh.get(), i - 1, objectOf(samples[i]), base);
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
    return convertMesh(*mesh, nullptr);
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
