/*
 * Implements the mesh object: arrays of vertices, normals, tangents, texture coordinates and
 * triangles, along with material slot names and motion poses. Callers push elements, and each push
 * returns the index of the new one. Poses live in separate arrays, which are sized from the
 * element counts when the motion segment count is set, so that call comes after the pushes and
 * before the poses are written. Large arrays draw their memory from an allocator that asks for
 * huge pages. The base class Object and the mesh factory are implemented here too.
 */
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "renderer/utility/paramarray.h"

#include <sys/mman.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace renderer
{

namespace
{

const char* const MeshObjectModel = "mesh_object";

// Storage of the mesh's arrays: a block of at least a huge page is aligned to one and the kernel
// is advised to back it with huge pages, so that filling an array of millions of elements takes
// one page fault per 2 MB instead of one per 4 KB (the faults, not the writes, dominate filling
// fresh memory). Advice only: where the kernel ignores it, nothing else changes.
template <typename T>
class ArrayAllocator
{
public:
    using value_type = T;

    ArrayAllocator() = default;

    // Containers may convert the allocator to one for another type. It has no state, so there is
    // nothing to copy.
    template <typename U>
    ArrayAllocator(const ArrayAllocator<U>&) noexcept
    {
    }

    T* allocate(const size_t count)
    {
        const size_t bytes = count * sizeof(T);
        // Small blocks take the ordinary path. With 12-byte elements the limit lies between
        // 174,762 and 174,763 elements, the latter being 2,097,156 bytes.
        if (bytes < HugePage)
        {
            return static_cast<T*>(::operator new(bytes));
        }
        // The alignment puts the start of the block on a huge page boundary, which also meets the
        // demand of madvise() for a page-aligned address.
        void* block = ::operator new(bytes, std::align_val_t(HugePage));
#ifdef MADV_HUGEPAGE
        // The length is rounded down to whole huge pages: of a 5 MB block, the first 4 MB are
        // advised. The tail is left out, as the rest of its huge page may belong to other
        // allocations.
        madvise(block, bytes / HugePage * HugePage, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(block);
    }

    void deallocate(T* block, const size_t count) noexcept
    {
        // Must make the same choice as allocate(), which works because a container gives back the
        // count it asked for. Memory from the aligned operator new has to go to the aligned
        // operator delete; mixing them is undefined behavior. Change the test in both places or in
        // neither.
        if (count * sizeof(T) < HugePage)
        {
            ::operator delete(block);
        }
        else
        {
            ::operator delete(block, std::align_val_t(HugePage));
        }
    }

    // Any instance can free what another allocated, so vectors may hand over their blocks when
    // moved or swapped instead of copying the elements.
    template <typename U>
    bool operator==(const ArrayAllocator<U>&) const noexcept
    {
        return true;
    }

    template <typename U>
    bool operator!=(const ArrayAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    // 2 x 2^20 = 2,097,152 bytes, used both as the size threshold and as the alignment.
    static constexpr size_t HugePage = size_t(2) << 20;
};

template <typename T>
using Array = std::vector<T, ArrayAllocator<T>>;

// Poses of one kind of element (vertices, normals or tangents): one value per element of the
// count at sizing time, for every motion segment, segment after segment.
class PoseArray
{
public:
    // Discards earlier poses: the whole array is filled with zero vectors, even when the sizes
    // stay the same. For 3 elements and 2 segments it holds 6 poses, the first 3 for segment 0.
    void resize(const size_t element_count, const size_t segment_count)
    {
        m_element_count = element_count;
        m_poses.assign(element_count * segment_count, GVector3(0.0f));
    }

    void insert_into(GAABB3& bbox) const
    {
        // Takes in poses that were not set since the last resize as well, and these lie at the
        // origin.
        for (const GVector3& pose : m_poses)
            bbox.insert(pose);
    }

    // The one place where pose indices are checked. The last parameter only names the kind of
    // element in the error text.
    GVector3& at(const size_t element_index, const size_t segment_index, const char* what)
    {
        // Derived from the array size instead of being stored. The test for zero elements avoids a
        // division by zero and makes every index fail below.
        const size_t segment_count = m_element_count == 0 ? 0 : m_poses.size() / m_element_count;
        // Both indices need a test of their own: with 4 elements, element 5 of segment 0 would
        // otherwise silently reach element 1 of segment 1.
        if (element_index >= m_element_count || segment_index >= segment_count)
        {
            throw std::out_of_range(std::string(what) + " pose index out of range: element " +
                                    std::to_string(element_index) + " of " +
                                    std::to_string(m_element_count) + ", motion segment " +
                                    std::to_string(segment_index) + " of " +
                                    std::to_string(segment_count));
        }
        // With 4 elements, element 1 of segment 2 is at 2 x 4 + 1 = 9.
        return m_poses[segment_index * m_element_count + element_index];
    }

    const GVector3& at(const size_t element_index, const size_t segment_index,
                       const char* what) const
    {
        // Reuses the version above to keep one set of checks. That version changes nothing itself,
        // and the result is const again on return.
        return const_cast<PoseArray*>(this)->at(element_index, segment_index, what);
    }

private:
    // The count at the last resize, not the current size of the mesh array, which may have grown
    // since.
    size_t m_element_count = 0;
    Array<GVector3> m_poses;
};

} // namespace

// For the layer's own uses of None by reference. appleseed exports nothing of Triangle, so code
// outside the library only ever reads the value (see triangle.h).
const std::uint32_t Triangle::None;

foundation::UniqueID Object::get_class_uid()
{
    // Created on the first call and then shared by every object, whichever its model.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Object::Object(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    // The name is not among the arguments of the base constructor, so it is set separately.
    set_name(name);
}

Object::~Object() = default;

// Normals, tangents and texture coordinates have their own counts, which need not match the vertex
// count. The slot names stay in an ordinary vector, without the huge page allocator.
struct MeshObject::Impl
{
    Array<GVector3> m_vertices;
    Array<GVector3> m_vertex_normals;
    Array<GVector3> m_vertex_tangents;
    Array<GVector2> m_tex_coords;
    Array<Triangle> m_triangles;
    std::vector<std::string> m_material_slots;
    size_t m_motion_segment_count = 0;
    PoseArray m_vertex_poses;
    PoseArray m_vertex_normal_poses;
    PoseArray m_vertex_tangent_poses;
};

MeshObject::MeshObject(const char* name, const ParamArray& params)
    : Object(name, params), impl(new Impl())
{
}

MeshObject::~MeshObject()
{
    // The mesh owns this block alone, and all the arrays go with it.
    delete impl;
}

// The mesh must have been allocated with new, as the factory does, and is gone when this returns.
void MeshObject::release()
{
    delete this;
}

const char* MeshObject::get_model() const
{
    return MeshObjectModel;
}

GAABB3 MeshObject::compute_local_bbox() const
{
    // Without vertices or poses the box stays invalid.
    GAABB3 bbox = GAABB3::invalid();
    for (const GVector3& vertex : impl->m_vertices)
        bbox.insert(vertex);
    // Poses are included so that the box covers the mesh at every motion segment and not just in
    // its base position.
    impl->m_vertex_poses.insert_into(bbox);
    return bbox;
}

// Sets aside capacity without changing the count. Reserving the final size first keeps the pushes
// from moving the array as it grows.
void MeshObject::reserve_vertices(const size_t count)
{
    impl->m_vertices.reserve(count);
}

// Indices run from 0 in push order. Equal vertices are not merged.
size_t MeshObject::push_vertex(const GVector3& vertex)
{
    impl->m_vertices.push_back(vertex);
    return impl->m_vertices.size() - 1;
}

size_t MeshObject::get_vertex_count() const
{
    return impl->m_vertices.size();
}

const GVector3& MeshObject::get_vertex(const size_t index) const
{
    // The check disappears in builds without assertions. The reference lasts until a push or
    // reserve moves the array.
    assert(index < impl->m_vertices.size());
    return impl->m_vertices[index];
}

void MeshObject::reserve_vertex_normals(const size_t count)
{
    impl->m_vertex_normals.reserve(count);
}

size_t MeshObject::push_vertex_normal(const GVector3& normal)
{
    impl->m_vertex_normals.push_back(normal);
    return impl->m_vertex_normals.size() - 1;
}

size_t MeshObject::get_vertex_normal_count() const
{
    return impl->m_vertex_normals.size();
}

const GVector3& MeshObject::get_vertex_normal(const size_t index) const
{
    assert(index < impl->m_vertex_normals.size());
    return impl->m_vertex_normals[index];
}

void MeshObject::reserve_vertex_tangents(const size_t count)
{
    impl->m_vertex_tangents.reserve(count);
}

size_t MeshObject::push_vertex_tangent(const GVector3& tangent)
{
    impl->m_vertex_tangents.push_back(tangent);
    return impl->m_vertex_tangents.size() - 1;
}

size_t MeshObject::get_vertex_tangent_count() const
{
    return impl->m_vertex_tangents.size();
}

// Returns a copy, unlike get_vertex() and get_vertex_normal(), so later pushes do not affect it.
GVector3 MeshObject::get_vertex_tangent(const size_t index) const
{
    assert(index < impl->m_vertex_tangents.size());
    return impl->m_vertex_tangents[index];
}

void MeshObject::reserve_tex_coords(const size_t count)
{
    impl->m_tex_coords.reserve(count);
}

size_t MeshObject::push_tex_coords(const GVector2& tex_coords)
{
    impl->m_tex_coords.push_back(tex_coords);
    return impl->m_tex_coords.size() - 1;
}

size_t MeshObject::get_tex_coords_count() const
{
    return impl->m_tex_coords.size();
}

GVector2 MeshObject::get_tex_coords(const size_t index) const
{
    assert(index < impl->m_tex_coords.size());
    return impl->m_tex_coords[index];
}

void MeshObject::reserve_triangles(const size_t count)
{
    impl->m_triangles.reserve(count);
}

// Stores the triangle without checking its contents against the other arrays.
size_t MeshObject::push_triangle(const Triangle& triangle)
{
    impl->m_triangles.push_back(triangle);
    return impl->m_triangles.size() - 1;
}

size_t MeshObject::get_triangle_count() const
{
    return impl->m_triangles.size();
}

const Triangle& MeshObject::get_triangle(const size_t index) const
{
    assert(index < impl->m_triangles.size());
    return impl->m_triangles[index];
}

// Gives write access, so a triangle can be changed in place after it was pushed.
Triangle& MeshObject::get_triangle(const size_t index)
{
    assert(index < impl->m_triangles.size());
    return impl->m_triangles[index];
}

// Call it once the vertices, normals and tangents are in. A vertex pushed later has no pose, and
// asking for one throws until this is called again, which resets all poses to zero. A count of 0
// drops them.
void MeshObject::set_motion_segment_count(const size_t count)
{
    impl->m_motion_segment_count = count;
    impl->m_vertex_poses.resize(impl->m_vertices.size(), count);
    impl->m_vertex_normal_poses.resize(impl->m_vertex_normals.size(), count);
    impl->m_vertex_tangent_poses.resize(impl->m_vertex_tangents.size(), count);
}

size_t MeshObject::get_motion_segment_count() const
{
    return impl->m_motion_segment_count;
}

void MeshObject::set_vertex_pose(const size_t vertex_index, const size_t motion_segment_index,
                                 const GVector3& vertex)
{
    // Throws std::out_of_range on a bad index in all builds, unlike the asserted getters above.
    impl->m_vertex_poses.at(vertex_index, motion_segment_index, "vertex") = vertex;
}

GVector3 MeshObject::get_vertex_pose(const size_t vertex_index,
                                     const size_t motion_segment_index) const
{
    return impl->m_vertex_poses.at(vertex_index, motion_segment_index, "vertex");
}

// The index counts normals, not vertices, since these poses were sized from the normal array.
void MeshObject::set_vertex_normal_pose(const size_t normal_index,
                                        const size_t motion_segment_index, const GVector3& normal)
{
    impl->m_vertex_normal_poses.at(normal_index, motion_segment_index, "vertex normal") = normal;
}

GVector3 MeshObject::get_vertex_normal_pose(const size_t normal_index,
                                            const size_t motion_segment_index) const
{
    return impl->m_vertex_normal_poses.at(normal_index, motion_segment_index, "vertex normal");
}

void MeshObject::set_vertex_tangent_pose(const size_t tangent_index,
                                         const size_t motion_segment_index, const GVector3& tangent)
{
    impl->m_vertex_tangent_poses.at(tangent_index, motion_segment_index, "vertex tangent") =
        tangent;
}

// Returns a copy, which stays usable after the poses are resized.
GVector3 MeshObject::get_vertex_tangent_pose(const size_t tangent_index,
                                             const size_t motion_segment_index) const
{
    return impl->m_vertex_tangent_poses.at(tangent_index, motion_segment_index, "vertex tangent");
}

size_t MeshObject::push_material_slot(const char* name)
{
    // Copies the name into a string of its own, so it must not be null. A repeated name gets
    // another slot.
    impl->m_material_slots.emplace_back(name);
    return impl->m_material_slots.size() - 1;
}

size_t MeshObject::get_material_slot_count() const
{
    return impl->m_material_slots.size();
}

const char* MeshObject::get_material_slot(const size_t index) const
{
    assert(index < impl->m_material_slots.size());
    // The characters belong to the slot, so the pointer may become invalid when another slot is
    // pushed.
    return impl->m_material_slots[index].c_str();
}

void MeshObjectFactory::release()
{
    delete this;
}

const char* MeshObjectFactory::get_model() const
{
    // The same constant as in MeshObject::get_model(), so the factory and its objects report one
    // model name.
    return MeshObjectModel;
}

foundation::auto_release_ptr<Object> MeshObjectFactory::create(const char* name,
                                                               const ParamArray& params) const
{
    // Ownership passes to the returned pointer at once. The mesh starts empty, with no motion
    // segments.
    return foundation::auto_release_ptr<Object>(new MeshObject(name, params));
}

} // namespace renderer
