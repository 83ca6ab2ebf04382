#include "VornAppleseed/ObjectAlgo.h"
