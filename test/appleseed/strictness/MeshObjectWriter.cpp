// needs renderer/modeling/object/meshobject.h: the writer's header only forward-declares the mesh
// object it writes.
#include "renderer/modeling/object/meshobjectwriter.h"

#include <cstddef>

size_t vertex_count(const renderer::MeshObject& object)
{
    return object.get_vertex_count();
}
