#include "VornAppleseed/CameraAlgo.h"
