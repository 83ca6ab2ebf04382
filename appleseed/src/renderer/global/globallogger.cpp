/*
 * Provides the process-wide logger, constructed on the first call.
 */
#include "renderer/global/globallogger.h"

namespace renderer
{

foundation::Logger& global_logger()
{
    static foundation::Logger logger;
    return logger;
}

} // namespace renderer
