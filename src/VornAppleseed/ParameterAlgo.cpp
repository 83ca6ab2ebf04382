#include "VornAppleseed/ParameterAlgo.h"
