#include "VornAppleseed/ProgressTileCallback.h"
