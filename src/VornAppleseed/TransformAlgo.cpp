#include "VornAppleseed/TransformAlgo.h"
