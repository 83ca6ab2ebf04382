/*
 * Returns the version text compiled into the library from a macro.
 */
#include "VornAppleseed/Version.h"

const char* VornAppleseed::version()
{
    return VORNAPPLESEED_VERSION_STRING;
}
