// needs renderer/modeling/object/triangle.h: the mesh object header only forward-declares the
// triangle.
#include "renderer/modeling/object/meshobject.h"

#include <cstddef>

size_t add_triangle(renderer::MeshObject& mesh)
{
    return mesh.push_triangle(renderer::Triangle(0, 1, 2));
}
