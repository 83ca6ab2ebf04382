#include "VornAppleseed/Version.h"

const char* VornAppleseed::version()
{
    return "0.1.0";
}
