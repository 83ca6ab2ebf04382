#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"

#include <cstddef>

// Declared, as in appleseed, for the factory's loading and metadata functions.
namespace foundation
{
class Dictionary;
class DictionaryArray;
class SearchPaths;
class StringArray;
class StringDictionary;
} // namespace foundation

namespace renderer
{

class ObjectRasterizer;
class ParamArray;
class Source;
class Triangle;

// Principles: a triangle mesh with vertices, vertex normals, vertex tangents, texture coordinates,
// triangles and material slots, each kept in push order; push_*() returns the new element's
// index. Element getters do not check their index (precondition: below the count). Motion poses
// are stored per motion segment for every vertex, normal and tangent that exists when
// set_motion_segment_count() is called (so push every element first), zero until set; a pose
// index outside those counts throws std::out_of_range.
class APPLESEED_DLLSYMBOL MeshObject : public Object
{
public:
    void release() override;

    // "mesh_object".
    const char* get_model() const override;

    // The box of every vertex and every stored vertex pose (poses not set are zero); the
    // invalid box without vertices.
    GAABB3 compute_local_bbox() const override;

    void reserve_vertices(const size_t count);
    size_t push_vertex(const GVector3& vertex);
    size_t get_vertex_count() const;
    const GVector3& get_vertex(const size_t index) const;

    void reserve_vertex_normals(const size_t count);
    size_t push_vertex_normal(const GVector3& normal);
    size_t get_vertex_normal_count() const;
    const GVector3& get_vertex_normal(const size_t index) const;

    void reserve_vertex_tangents(const size_t count);
    size_t push_vertex_tangent(const GVector3& tangent);
    size_t get_vertex_tangent_count() const;
    GVector3 get_vertex_tangent(const size_t index) const;

    void reserve_tex_coords(const size_t count);
    size_t push_tex_coords(const GVector2& tex_coords);
    size_t get_tex_coords_count() const;
    GVector2 get_tex_coords(const size_t index) const;

    void reserve_triangles(const size_t count);
    size_t push_triangle(const Triangle& triangle);
    size_t get_triangle_count() const;
    const Triangle& get_triangle(const size_t index) const;
    Triangle& get_triangle(const size_t index);

    // Discards every pose and sizes the pose storage for `count` segments of the current
    // vertices, normals and tangents.
    void set_motion_segment_count(const size_t count);
    size_t get_motion_segment_count() const;

    // Throw std::out_of_range unless vertex_index is below the count of its kind at the last
    // set_motion_segment_count() and motion_segment_index below the segment count.
    void set_vertex_pose(const size_t vertex_index, const size_t motion_segment_index,
                         const GVector3& vertex);
    GVector3 get_vertex_pose(const size_t vertex_index, const size_t motion_segment_index) const;
    void set_vertex_normal_pose(const size_t normal_index, const size_t motion_segment_index,
                                const GVector3& normal);
    GVector3 get_vertex_normal_pose(const size_t normal_index,
                                    const size_t motion_segment_index) const;
    void set_vertex_tangent_pose(const size_t tangent_index, const size_t motion_segment_index,
                                 const GVector3& tangent);
    GVector3 get_vertex_tangent_pose(const size_t tangent_index,
                                     const size_t motion_segment_index) const;

    size_t push_material_slot(const char* name);
    size_t get_material_slot_count() const override;
    const char* get_material_slot(const size_t index) const override;

private:
    friend class MeshObjectFactory;

    struct Impl;
    Impl* impl;

    MeshObject(const char* name, const ParamArray& params);
    ~MeshObject() override;
};

// Makes mesh objects; a plain value that callers construct on the spot.
class APPLESEED_DLLSYMBOL MeshObjectFactory : public IObjectFactory
{
public:
    void release() override;

    // "mesh_object".
    const char* get_model() const override;

    // A new, empty MeshObject (held as an Object) with a copy of params.
    foundation::auto_release_ptr<Object> create(const char* name,
                                                const ParamArray& params) const override;
};

} // namespace renderer
