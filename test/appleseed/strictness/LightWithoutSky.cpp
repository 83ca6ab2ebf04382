// needs renderer/api/environmentedf.h: the lights name the sky a sun is bound to, and bring in
// no environment EDF.
#include "renderer/api/light.h"

const char* sky_model()
{
    return renderer::HosekEnvironmentEDFFactory().get_model();
}
