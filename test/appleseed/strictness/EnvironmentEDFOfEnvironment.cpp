// needs renderer/modeling/environmentedf/environmentedf.h: the environment only forward-declares
// the EDF it names.
#include "renderer/api/environment.h"

const char* sky_model(const renderer::Environment& environment)
{
    return environment.get_uncached_environment_edf()->get_model();
}
