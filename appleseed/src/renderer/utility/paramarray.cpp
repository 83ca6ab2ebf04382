/*
 * Builds a parameter array from a dictionary and logs rejected values; reporting only logs, so the
 * caller has to apply the default itself.
 */
#include "renderer/utility/paramarray.h"

#include "renderer/global/globallogger.h"

namespace renderer
{

ParamArray::ParamArray(const foundation::Dictionary& dictionary)
    : foundation::Dictionary(dictionary)
{
}

void ParamArray::report_invalid_value(const char* name) const
{
    RENDERER_LOG_ERROR("invalid value \"%s\" for parameter \"%s\", using default value.",
                       strings().get(name), name);
}

} // namespace renderer
