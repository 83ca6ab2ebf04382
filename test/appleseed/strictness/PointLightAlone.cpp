// compiles alone: a back-end makes a point light with the factory's header and nothing else: the
// parameters and the light come with it.
#include "renderer/modeling/light/pointlight.h"

foundation::auto_release_ptr<renderer::Light> make_point_light()
{
    renderer::ParamArray params;
    params.insert("intensity", "1.0").insert("intensity_multiplier", 10.0f);
    foundation::auto_release_ptr<renderer::Light> light =
        renderer::PointLightFactory().create("point", params);
    light->set_transform(foundation::Transformd::identity());
    return light;
}
