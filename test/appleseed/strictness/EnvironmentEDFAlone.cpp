// compiles alone: a back-end makes and orients a sky with the factory's header and nothing else:
// the EDF, its transform sequence and the parameters come with it.
#include "renderer/modeling/environmentedf/hosekenvironmentedf.h"

foundation::auto_release_ptr<renderer::EnvironmentEDF> make_sky()
{
    foundation::auto_release_ptr<renderer::EnvironmentEDF> sky =
        renderer::HosekEnvironmentEDFFactory().create(
            "sky", renderer::ParamArray().insert("sun_theta", 30.0f));
    sky->transform_sequence().set_transform(0.0f, foundation::Transformd::identity());
    return (sky->get_flags() & renderer::EnvironmentEDF::CastShadows) ? sky : make_sky();
}
