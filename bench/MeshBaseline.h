#ifndef VORNAPPLESEED_BENCH_MESH_BASELINE_H
#define VORNAPPLESEED_BENCH_MESH_BASELINE_H

// The floor the mesh conversion is measured against: plain loops that push the arrays of a mesh
// of one known layout straight into an appleseed mesh object, reading the input once, writing
// each output value once and checking nothing. The layout: vertex "P" and "N", face-varying
// indexed "uv"; faces fanned (0, i, i + 1), or split as a list of corner positions says (for
// darts, dartCorners()). Used by the benchmarks and by the test that shows their output equals
// the library's.

#include "VornScene/MeshPrimitive.h"

#include "Vorn/TypedData.h"

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace MeshBaseline
{

inline renderer::GVector3 unit(const Imath::V3f& v)
{
    const float r = 1.0f / std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    return renderer::GVector3(v.x * r, v.y * r, v.z * r);
}

// The arrays of a mesh of that layout, wherever they are held: "P" and "N" per vertex, "uv" values
// and their index per face corner (or none: `uvIndices` null), face sizes and vertex ids.
struct Arrays
{
    const Imath::V3f* p;
    size_t pointCount;
    const Imath::V2f* uvs;
    size_t uvCount;
    const int* uvIndices;
    const Imath::V3f* n;
    size_t normalCount;
    const std::vector<int>& sizes;
    const std::vector<int>& ids;
};

// The static mesh object of `arrays`; `corners`, when given, holds three corner positions (into the
// vertex ids) per triangle in place of the fan.
inline renderer::MeshObject* convert(const Arrays& arrays,
                                     const std::vector<std::uint32_t>* corners = nullptr)
{
    const int* uvIndices = arrays.uvIndices;
    const std::vector<int>& sizes = arrays.sizes;
    const int* ids = arrays.ids.data();

    foundation::auto_release_ptr<renderer::MeshObject> object =
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray());
    const std::uint32_t slot = static_cast<std::uint32_t>(object->push_material_slot("default"));
    object->reserve_vertices(arrays.pointCount);
    for (const Imath::V3f* v = arrays.p; v != arrays.p + arrays.pointCount; ++v)
    {
        object->push_vertex(renderer::GVector3(v->x, v->y, v->z));
    }
    if (uvIndices)
    {
        object->reserve_tex_coords(arrays.uvCount);
        for (const Imath::V2f* v = arrays.uvs; v != arrays.uvs + arrays.uvCount; ++v)
        {
            object->push_tex_coords(renderer::GVector2(v->x, v->y));
        }
    }
    object->reserve_vertex_normals(arrays.normalCount);
    for (const Imath::V3f* v = arrays.n; v != arrays.n + arrays.normalCount; ++v)
    {
        object->push_vertex_normal(unit(*v));
    }

    const size_t triangles = arrays.ids.size() - 2 * sizes.size();
    object->reserve_triangles(triangles);
    renderer::Triangle record;
    record.m_pa = slot;
    record.m_a0 = record.m_a1 = record.m_a2 = renderer::Triangle::None;
    // With uvs or without, decided once for the whole loop.
    const auto pushAll = [&](auto withUVs)
    {
        const auto push = [&](size_t a, size_t b, size_t c)
        {
            record.m_v0 = record.m_n0 = static_cast<std::uint32_t>(ids[a]);
            record.m_v1 = record.m_n1 = static_cast<std::uint32_t>(ids[b]);
            record.m_v2 = record.m_n2 = static_cast<std::uint32_t>(ids[c]);
            if constexpr (decltype(withUVs)::value)
            {
                record.m_a0 = static_cast<std::uint32_t>(uvIndices[a]);
                record.m_a1 = static_cast<std::uint32_t>(uvIndices[b]);
                record.m_a2 = static_cast<std::uint32_t>(uvIndices[c]);
            }
            object->push_triangle(record);
        };
        if (corners)
        {
            const std::uint32_t* c = corners->data();
            for (size_t t = 0; t < triangles; ++t, c += 3)
            {
                push(c[0], c[1], c[2]);
            }
        }
        else
        {
            size_t offset = 0;
            for (const int size : sizes)
            {
                for (size_t i = 2; i < size_t(size); ++i)
                {
                    push(offset, offset + i - 1, offset + i);
                }
                offset += size_t(size);
            }
        }
    };
    if (uvIndices)
    {
        pushAll(std::true_type());
    }
    else
    {
        pushAll(std::false_type());
    }
    return object.release();
}

// The static mesh object of `mesh`, as convert(arrays).
inline renderer::MeshObject* convert(const VornScene::MeshPrimitive& mesh,
                                     const std::vector<std::uint32_t>* corners = nullptr)
{
    using Points = Vorn::TypedData<std::vector<Imath::V3f>>;
    const VornScene::PrimitiveVariable& uv = mesh.variables.at("uv");
    const std::vector<Imath::V3f>& p =
        static_cast<const Points*>(mesh.variables.at("P").data.get())->readable();
    const std::vector<Imath::V2f>& uvs =
        static_cast<const Vorn::V2fVectorData*>(uv.data.get())->readable();
    const std::vector<Imath::V3f>& n =
        static_cast<const Points*>(mesh.variables.at("N").data.get())->readable();
    return convert({p.data(), p.size(), uvs.data(), uvs.size(), uv.indices->readable().data(),
                    n.data(), n.size(), mesh.verticesPerFace()->readable(),
                    mesh.vertexIds()->readable()},
                   corners);
}

// Writes one key per sample after the first, from its vertex "P" and "N".
inline void writeKeys(renderer::MeshObject& object, const std::vector<const Vorn::Object*>& samples)
{
    using Points = Vorn::TypedData<std::vector<Imath::V3f>>;
    object.set_motion_segment_count(samples.size() - 1);
    for (size_t key = 0; key + 1 < samples.size(); ++key)
    {
        const auto& mesh = *static_cast<const VornScene::MeshPrimitive*>(samples[key + 1]);
        const std::vector<Imath::V3f>& p =
            static_cast<const Points*>(mesh.variables.at("P").data.get())->readable();
        for (size_t i = 0; i < p.size(); ++i)
        {
            object.set_vertex_pose(i, key, renderer::GVector3(p[i].x, p[i].y, p[i].z));
        }
        const std::vector<Imath::V3f>& n =
            static_cast<const Points*>(mesh.variables.at("N").data.get())->readable();
        for (size_t i = 0; i < n.size(); ++i)
        {
            object.set_vertex_normal_pose(i, key, unit(n[i]));
        }
    }
}

// The deforming mesh object of `samples`.
inline renderer::MeshObject* convert(const std::vector<const Vorn::Object*>& samples)
{
    foundation::auto_release_ptr<renderer::MeshObject> object(
        convert(*static_cast<const VornScene::MeshPrimitive*>(samples[0])));
    writeKeys(*object, samples);
    return object.release();
}

// The corner positions (into the vertex ids) of the triangles the library splits a mesh of darts
// into, worked out here on their own: each dart is cut along its diagonal through its reflex
// corner r (the one that turns clockwise seen from +z), first the ear at the lower of the two
// corners e next to r, (e - 1, e, e + 1), as ear clipping from corner 0 finds it, then what is
// left, (e - 1, e + 1, e + 2), all modulo 4.
inline std::vector<std::uint32_t> dartCorners(const VornScene::MeshPrimitive& mesh)
{
    using Points = Vorn::TypedData<std::vector<Imath::V3f>>;
    const std::vector<Imath::V3f>& p =
        static_cast<const Points*>(mesh.variables.at("P").data.get())->readable();
    const std::vector<int>& ids = mesh.vertexIds()->readable();
    std::vector<std::uint32_t> corners;
    for (std::uint32_t offset = 0; offset + 4 <= ids.size(); offset += 4)
    {
        const auto at = [&](std::uint32_t k) { return p[size_t(ids[offset + k % 4])]; };
        std::uint32_t r = 0;
        while (r < 4 && ((at(r) - at(r + 3)) % (at(r + 1) - at(r))).z >= 0.0f)
        {
            ++r;
        }
        const std::uint32_t e = r == 1 || r == 3 ? 0 : 1;
        for (const std::uint32_t k : {e + 3, e, e + 1, e + 3, e + 1, e + 2})
        {
            corners.push_back(offset + k % 4);
        }
    }
    return corners;
}

// --- Meshes of that layout ------------------------------------------------------------------

enum class Faces
{
    Quads,
    // Each quad of the grid split in two.
    Triangles,
    // Darts (quads with one reflex corner), each on its own four vertices.
    Darts,
};

// A mesh of about `faceCount` faces of `kind` with vertex "P" and "N" and face-varying "uv"
// indexed by vertex id, every position moved by `offset` in z so that samples differ, of the
// surface scheme `interpolation`.
inline VornScene::MeshPrimitivePtr makeMesh(Faces kind, size_t faceCount, float offset = 0.0f,
                                            const char* interpolation = "linear")
{
    std::vector<int> sizes;
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    if (kind == Faces::Darts)
    {
        const size_t columns = size_t(std::ceil(std::sqrt(double(faceCount))));
        for (size_t f = 0; f < faceCount; ++f)
        {
            const float x = float(f % columns) * 3.0f;
            const float y = float(f / columns) * 3.0f;
            const int first = int(p.size());
            p.insert(p.end(), {{x + 2, y + 2, offset},
                               {x + 1, y + 1, offset},
                               {x, y + 2, offset},
                               {x + 1, y, offset}});
            sizes.push_back(4);
            ids.insert(ids.end(), {first, first + 1, first + 2, first + 3});
        }
    }
    else
    {
        const size_t quads = kind == Faces::Quads ? faceCount : faceCount / 2;
        const size_t side = std::max<size_t>(1, size_t(std::lround(std::sqrt(double(quads)))));
        const size_t columns = side + 1;
        for (size_t row = 0; row <= side; ++row)
        {
            for (size_t column = 0; column <= side; ++column)
            {
                p.emplace_back(float(column), float(row), offset);
            }
        }
        for (size_t row = 0; row < side; ++row)
        {
            for (size_t column = 0; column < side; ++column)
            {
                const int c = int(row * columns + column);
                const int right = c + 1;
                const int up = c + int(columns);
                if (kind == Faces::Quads)
                {
                    sizes.push_back(4);
                    ids.insert(ids.end(), {c, right, up + 1, up});
                }
                else
                {
                    sizes.insert(sizes.end(), {3, 3});
                    ids.insert(ids.end(), {c, right, up + 1, c, up + 1, up});
                }
            }
        }
    }
    std::vector<Imath::V2f> uvs;
    uvs.reserve(p.size());
    for (const Imath::V3f& v : p)
    {
        uvs.emplace_back(v.x, v.y);
    }
    VornScene::MeshPrimitivePtr mesh =
        new VornScene::MeshPrimitive(new Vorn::IntVectorData(sizes), new Vorn::IntVectorData(ids),
                                     interpolation, new Vorn::V3fVectorData(p));
    mesh->variables["uv"] =
        VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::FaceVarying,
                                     new Vorn::V2fVectorData(uvs), new Vorn::IntVectorData(ids));
    mesh->variables["N"] = VornScene::PrimitiveVariable(
        VornScene::PrimitiveVariable::Vertex, new Vorn::V3fVectorData(std::vector<Imath::V3f>(
                                                  p.size(), Imath::V3f(0, 0, 2.0f + offset))));
    return mesh;
}

} // namespace MeshBaseline

#endif // VORNAPPLESEED_BENCH_MESH_BASELINE_H
