#include "VornAppleseed/MotionAlgo.h"
