// compiles alone: appleseed's object header brings in the connectable entity it derives from, the
// unique ids and the geometry types, so that a new kind of object needs nothing more.
#include "renderer/modeling/object/object.h"

#include <cstddef>

class PointObject : public renderer::Object
{
public:
    PointObject() : renderer::Object("point", renderer::ParamArray()) {}

    void release() override { delete this; }
    const char* get_model() const override { return "point_object"; }
    renderer::GAABB3 compute_local_bbox() const override
    {
        return renderer::GAABB3(renderer::GVector3(0.0f), renderer::GVector3(0.0f));
    }
    size_t get_material_slot_count() const override { return 0; }
    const char* get_material_slot(const size_t) const override { return nullptr; }
};

renderer::ConnectableEntity* make_point()
{
    return new PointObject();
}
