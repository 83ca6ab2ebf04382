// compiles alone: appleseed's mesh object header brings in the object base, the geometry types
// and the auto-release pointer its factory returns.
#include "renderer/modeling/object/meshobject.h"

#include <cstddef>

size_t add_vertex(foundation::auto_release_ptr<renderer::MeshObject>& mesh)
{
    const renderer::GAABB3 box = mesh->compute_local_bbox();
    const foundation::UniqueID uid = renderer::Object::get_class_uid();
    return mesh->push_vertex(box.is_valid() && uid != 0 ? box.min : renderer::GVector3(0.0f));
}
