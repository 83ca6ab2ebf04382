#ifndef VORNAPPLESEED_TEST_MESH_TEST_UTILS_H
#define VORNAPPLESEED_TEST_MESH_TEST_UTILS_H

// What the geometry tests share: small meshes (deformation samples and scaled meshes among them),
// a mesh class that counts its copies, the texts of mesh conversion warnings and refusals,
// conversions into owned mesh objects, the triangles and corner indices of a mesh object, and the
// check of what appleseed relies on in one. The generic helpers come with TestUtils.h; the rows of
// refusals that several tables run, with MeshRefusalCases.h.

#include "TestUtils.h"

#include "VornAppleseed/MeshAlgo.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MeshTestUtils
{

inline Vorn::IntVectorDataPtr ints(std::vector<int> values)
{
    return new Vorn::IntVectorData(std::move(values));
}

inline Vorn::FloatVectorDataPtr floats(std::vector<float> values)
{
    return new Vorn::FloatVectorData(std::move(values));
}

inline Vorn::V3fVectorDataPtr v3fs(std::vector<Imath::V3f> values)
{
    return new Vorn::V3fVectorData(std::move(values));
}

inline Vorn::V2fVectorDataPtr v2fs(std::vector<Imath::V2f> values)
{
    return new Vorn::V2fVectorData(std::move(values));
}

// `count` distinct points (i, 2i, 3i).
inline std::vector<Imath::V3f> points(size_t count)
{
    std::vector<Imath::V3f> result;
    for (size_t i = 0; i < count; ++i)
    {
        result.emplace_back(float(i), float(2 * i), float(3 * i));
    }
    return result;
}

inline VornScene::MeshPrimitivePtr makeMesh(std::vector<int> verticesPerFace,
                                            std::vector<int> vertexIds, std::vector<Imath::V3f> p)
{
    return new VornScene::MeshPrimitive(ints(std::move(verticesPerFace)),
                                        ints(std::move(vertexIds)), "linear", v3fs(std::move(p)));
}

// Two triangles over four vertices, (0, 1, 2) and (0, 2, 3): no triangulation changes them.
inline VornScene::MeshPrimitivePtr twoTriangles()
{
    return makeMesh({3, 3}, {0, 1, 2, 0, 2, 3}, points(4));
}

// Two quads side by side over a 3 x 2 grid of vertices; fan triangulation makes (0, 1, 4),
// (0, 4, 3), (1, 2, 5) and (1, 5, 4) of them.
inline VornScene::MeshPrimitivePtr twoQuads()
{
    return makeMesh({4, 4}, {0, 1, 4, 3, 1, 2, 5, 4}, points(6));
}

// `mesh`'s faces and variables (its variables' data shared) as a subdivision cage: a mesh of
// interpolation "catmullClark", without creases or corners.
inline VornScene::MeshPrimitivePtr asCatmullClark(const VornScene::MeshPrimitive& mesh)
{
    VornScene::MeshPrimitivePtr cage =
        new VornScene::MeshPrimitive(mesh.verticesPerFace(), mesh.vertexIds(), "catmullClark");
    cage->variables = mesh.variables;
    return cage;
}

// The samples as the raw-pointer overloads take them.
inline std::vector<const Vorn::Object*> raw(const std::vector<Vorn::ObjectPtr>& samples)
{
    std::vector<const Vorn::Object*> result;
    for (const Vorn::ObjectPtr& sample : samples)
    {
        result.push_back(sample.get());
    }
    return result;
}

// Sets variable `name` of a mesh, or of any primitive.
inline void setVariable(VornScene::Primitive* primitive, const std::string& name,
                        VornScene::PrimitiveVariable::Interpolation interpolation,
                        Vorn::DataPtr data, Vorn::IntVectorDataPtr indices = nullptr)
{
    primitive->variables[name] =
        VornScene::PrimitiveVariable(interpolation, std::move(data), std::move(indices));
}

// A class derived from the mesh primitive, which counts the copies made of any of its objects
// (blends start as copies too).
class CountingMesh : public VornScene::MeshPrimitive
{
public:
    VORN_DECLARE_OBJECT(CountingMesh, VornScene::MeshPrimitive, 990001);

    explicit CountingMesh(const VornScene::MeshPrimitive& mesh) : VornScene::MeshPrimitive(mesh) {}

    static std::atomic<int>& copies()
    {
        static std::atomic<int> count(0);
        return count;
    }

protected:
    ~CountingMesh() override = default;

    Vorn::ObjectPtr doCopy() const override
    {
        ++copies();
        return new CountingMesh(*this);
    }
};

// The directions of deformationSample()'s "N" and "uTangent", in turn.
inline const Imath::V3f Axes[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Sample i of a deforming twoTriangles(): "P" scaled by i + 1, and "N" and "uTangent" along axes
// that differ from sample to sample, at lengths other than 1.
inline VornScene::MeshPrimitivePtr deformationSample(size_t i)
{
    const VornScene::MeshPrimitivePtr mesh = twoTriangles();
    std::vector<Imath::V3f> p = points(4);
    for (Imath::V3f& point : p)
    {
        point *= float(i + 1);
    }
    setVariable(mesh.get(), "P", VornScene::PrimitiveVariable::Vertex, v3fs(p));
    setVariable(mesh.get(), "N", VornScene::PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(4, Axes[i % 4] * float(i + 2))));
    setVariable(mesh.get(), "uTangent", VornScene::PrimitiveVariable::Vertex,
                v3fs(std::vector<Imath::V3f>(4, Axes[(i + 1) % 4] * float(i + 2))));
    return mesh;
}

inline std::vector<Vorn::ObjectPtr> deformationSamples(size_t count)
{
    std::vector<Vorn::ObjectPtr> samples;
    for (size_t i = 0; i < count; ++i)
    {
        samples.push_back(deformationSample(i));
    }
    return samples;
}

// twoQuads() with "P" scaled by `scale`, so that each sample's positions are its own. Quads,
// because the triangulation of an all-triangle mesh is a copy, which would count as one.
inline VornScene::MeshPrimitivePtr scaledMesh(float scale)
{
    const VornScene::MeshPrimitivePtr mesh = twoQuads();
    std::vector<Imath::V3f> p = points(6);
    for (Imath::V3f& point : p)
    {
        point *= scale;
    }
    setVariable(mesh.get(), "P", VornScene::PrimitiveVariable::Vertex, v3fs(p));
    return mesh;
}

inline Vorn::ObjectPtr countingMesh(float scale)
{
    return new CountingMesh(*scaledMesh(scale));
}

// The line of one mesh conversion warning, as CapturedMessages::lines() gives it.
inline std::string meshWarning(const std::string& text)
{
    return "WARNING : ToAppleseedMeshConverter::doConversion : " + text;
}

// What a mesh without a usable "P", and one whose Vertex "P" is indexed, are refused with.
inline const std::string NoVertexP =
    "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex.";
inline const std::string IndexedP =
    "Primitive::variableData() can only be used for non-indexed variables. Use "
    "Primitive::expandedVariableData() or access Primitive::variables directly. Primitive "
    "variable name: 'P'";

// The mesh object of one mesh, owned.
inline foundation::auto_release_ptr<renderer::MeshObject> convertMesh(const Vorn::Object* mesh)
{
    return foundation::auto_release_ptr<renderer::MeshObject>(
        VornAppleseed::MeshAlgo::convert(mesh));
}

// The mesh object of `samples`, converted with the raw-pointer or the reference-counted overload.
inline foundation::auto_release_ptr<renderer::MeshObject>
convertSamples(const std::vector<Vorn::ObjectPtr>& samples, bool referenceCounted)
{
    if (referenceCounted)
    {
        return foundation::auto_release_ptr<renderer::MeshObject>(
            VornAppleseed::MeshAlgo::convert(samples));
    }
    return foundation::auto_release_ptr<renderer::MeshObject>(
        VornAppleseed::MeshAlgo::convert(raw(samples)));
}

// Points of the z = 0 plane, optionally carried into a tilted plane.
inline std::vector<Imath::V3f> inPlane(const std::vector<Imath::V2f>& corners, bool tilted = false)
{
    std::vector<Imath::V3f> result;
    for (const Imath::V2f& c : corners)
    {
        result.push_back(tilted ? Imath::V3f(0.6f * c.x + 1, c.y - 2, 0.8f * c.x + 3)
                                : Imath::V3f(c.x, c.y, 0));
    }
    return result;
}

inline std::array<std::uint32_t, 10> fieldsOf(const renderer::Triangle& t)
{
    return {t.m_v0, t.m_v1, t.m_v2, t.m_n0, t.m_n1, t.m_n2, t.m_a0, t.m_a1, t.m_a2, t.m_pa};
}

typedef std::array<std::uint32_t, 3> Corners;

// The vertex indices of every triangle.
inline std::vector<Corners> vertexTriangles(const renderer::MeshObject& mesh)
{
    std::vector<Corners> result;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        result.push_back({f[0], f[1], f[2]});
    }
    return result;
}

// The normal (first 3) or texture-coordinate (first 6) indices of every triangle, one after the
// other.
inline std::vector<std::uint32_t> cornerIndices(const renderer::MeshObject& mesh, size_t first)
{
    std::vector<std::uint32_t> result;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto fields = fieldsOf(mesh.get_triangle(t));
        result.insert(result.end(), fields.begin() + first, fields.begin() + first + 3);
    }
    return result;
}

inline std::vector<std::uint32_t> normalIndices(const renderer::MeshObject& mesh)
{
    return cornerIndices(mesh, 3);
}

inline std::vector<std::uint32_t> texCoordIndices(const renderer::MeshObject& mesh)
{
    return cornerIndices(mesh, 6);
}

// What appleseed relies on in a mesh object: every triangle index within its array (normal and
// texture-coordinate indices may also be None), a material slot that exists, tangents for every
// vertex a triangle uses, unit normals and tangents, and every pose of every motion segment
// present, with unit normal and tangent poses.
inline testing::AssertionResult meetsAppleseedInvariants(const renderer::MeshObject& mesh)
{
    const size_t vertices = mesh.get_vertex_count();
    const size_t normals = mesh.get_vertex_normal_count();
    const size_t tangents = mesh.get_vertex_tangent_count();
    const size_t texCoords = mesh.get_tex_coords_count();
    const auto optionalIn = [](std::uint32_t index, size_t count)
    { return index == renderer::Triangle::None || index < count; };
    const auto isUnit = [](const renderer::GVector3& v)
    { return std::fabs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 1.0f) < 1e-5f; };

    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            if (f[k] >= vertices || (tangents != 0 && f[k] >= tangents) ||
                !optionalIn(f[3 + k], normals) || !optionalIn(f[6 + k], texCoords))
            {
                return testing::AssertionFailure()
                       << "triangle " << t << " corner " << k << " has an index out of range";
            }
        }
        if (f[9] >= mesh.get_material_slot_count())
        {
            return testing::AssertionFailure() << "triangle " << t << " has no material slot";
        }
    }
    for (size_t i = 0; i < normals; ++i)
    {
        if (!isUnit(mesh.get_vertex_normal(i)))
        {
            return testing::AssertionFailure() << "normal " << i << " is not of unit length";
        }
    }
    for (size_t i = 0; i < tangents; ++i)
    {
        if (!isUnit(mesh.get_vertex_tangent(i)))
        {
            return testing::AssertionFailure() << "tangent " << i << " is not of unit length";
        }
    }
    try
    {
        for (size_t j = 0; j < mesh.get_motion_segment_count(); ++j)
        {
            for (size_t i = 0; i < vertices; ++i)
            {
                mesh.get_vertex_pose(i, j);
            }
            for (size_t i = 0; i < normals; ++i)
            {
                if (!isUnit(mesh.get_vertex_normal_pose(i, j)))
                {
                    return testing::AssertionFailure()
                           << "normal pose " << i << " of key " << j << " is not of unit length";
                }
            }
            for (size_t i = 0; i < tangents; ++i)
            {
                if (!isUnit(mesh.get_vertex_tangent_pose(i, j)))
                {
                    return testing::AssertionFailure()
                           << "tangent pose " << i << " of key " << j << " is not of unit length";
                }
            }
        }
    }
    catch (const std::out_of_range& e)
    {
        return testing::AssertionFailure() << "missing pose: " << e.what();
    }
    return testing::AssertionSuccess();
}

// Bit patterns, so that equal values are exactly equal and a not-a-number compares too.
inline std::array<std::uint32_t, 3> bitsOf(const renderer::GVector3& v)
{
    std::array<std::uint32_t, 3> bits;
    std::memcpy(bits.data(), &v, sizeof(bits));
    return bits;
}

inline std::array<std::uint32_t, 2> bitsOf(const renderer::GVector2& v)
{
    std::array<std::uint32_t, 2> bits;
    std::memcpy(bits.data(), &v, sizeof(bits));
    return bits;
}

// Every value of two mesh objects, bit for bit: counts, material slots, uvs, triangles, and every
// vertex, normal and tangent with its poses.
inline void expectIdenticalMeshObjects(const renderer::MeshObject& a, const renderer::MeshObject& b)
{
    ASSERT_EQ(a.get_vertex_count(), b.get_vertex_count());
    ASSERT_EQ(a.get_vertex_normal_count(), b.get_vertex_normal_count());
    ASSERT_EQ(a.get_vertex_tangent_count(), b.get_vertex_tangent_count());
    ASSERT_EQ(a.get_tex_coords_count(), b.get_tex_coords_count());
    ASSERT_EQ(a.get_triangle_count(), b.get_triangle_count());
    ASSERT_EQ(a.get_motion_segment_count(), b.get_motion_segment_count());
    ASSERT_EQ(a.get_material_slot_count(), b.get_material_slot_count());
    for (size_t i = 0; i < a.get_material_slot_count(); ++i)
    {
        EXPECT_STREQ(a.get_material_slot(i), b.get_material_slot(i));
    }
    for (size_t i = 0; i < a.get_tex_coords_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_tex_coords(i)), bitsOf(b.get_tex_coords(i))) << "uv " << i;
    }
    for (size_t i = 0; i < a.get_triangle_count(); ++i)
    {
        EXPECT_EQ(fieldsOf(a.get_triangle(i)), fieldsOf(b.get_triangle(i))) << "triangle " << i;
    }
    const size_t segments = a.get_motion_segment_count();
    for (size_t i = 0; i < a.get_vertex_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_vertex(i)), bitsOf(b.get_vertex(i))) << "vertex " << i;
        for (size_t key = 0; key < segments; ++key)
        {
            EXPECT_EQ(bitsOf(a.get_vertex_pose(i, key)), bitsOf(b.get_vertex_pose(i, key)))
                << "vertex " << i << " key " << key;
        }
    }
    for (size_t i = 0; i < a.get_vertex_normal_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_vertex_normal(i)), bitsOf(b.get_vertex_normal(i))) << "N " << i;
        for (size_t key = 0; key < segments; ++key)
        {
            EXPECT_EQ(bitsOf(a.get_vertex_normal_pose(i, key)),
                      bitsOf(b.get_vertex_normal_pose(i, key)))
                << "N " << i << " key " << key;
        }
    }
    for (size_t i = 0; i < a.get_vertex_tangent_count(); ++i)
    {
        EXPECT_EQ(bitsOf(a.get_vertex_tangent(i)), bitsOf(b.get_vertex_tangent(i)))
            << "uTangent " << i;
        for (size_t key = 0; key < segments; ++key)
        {
            EXPECT_EQ(bitsOf(a.get_vertex_tangent_pose(i, key)),
                      bitsOf(b.get_vertex_tangent_pose(i, key)))
                << "uTangent " << i << " key " << key;
        }
    }
}

// Real model files of Debian's assimp-testmodels (below VORN_TEST_MODELS) that the conversion's
// tests run on: concave faces, a building, a scan, a creature of several meshes and a hierarchy.
struct ModelFile
{
    const char* name;
    const char* file;
};

// Rows print as their names.
using TestUtils::operator<<;

inline const ModelFile RealModelFiles[] = {
    {"ConcavePolygonObj", "OBJ/concave_polygon.obj"},
    {"ConcavePolygonCollada", "Collada/ConcavePolygon.dae"},
    {"HouseIfc", "IFC/AC14-FZK-Haus.ifc"},
    {"WusonPly", "PLY/Wuson.ply"},
    {"SpiderObj", "OBJ/spider.obj"},
    {"CubeLwo", "LWO/LWO2/hierarchy.lwo"},
};

} // namespace MeshTestUtils

#endif // VORNAPPLESEED_TEST_MESH_TEST_UTILS_H
