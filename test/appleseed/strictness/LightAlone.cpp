// compiles alone: appleseed's light header brings in the connectable entity it derives from, the
// transforms and vectors it is placed with, the geometry types and the unique ids, so that a light
// of a new model needs nothing more.
#include "renderer/modeling/light/light.h"

class AreaLight : public renderer::Light
{
public:
    AreaLight() : renderer::Light("area", renderer::ParamArray()) {}

    void release() override { delete this; }
    const char* get_model() const override { return "area_light"; }
};

renderer::ConnectableEntity* make_area(const foundation::Vector3d& position)
{
    foundation::Matrix4d moved = foundation::Matrix4d::make_identity();
    moved[3] = position.x;
    AreaLight* light = new AreaLight();
    light->set_transform(foundation::Transformd(moved, foundation::Matrix4d::identity()));
    const renderer::GVector3 up(0.0f, 1.0f, 0.0f);
    const foundation::UniqueID id = light->get_class_uid();
    return id == renderer::Light::get_class_uid() && up.y > 0.0f ? light : nullptr;
}
