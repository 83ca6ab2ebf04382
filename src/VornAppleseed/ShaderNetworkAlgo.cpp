#include "VornAppleseed/ShaderNetworkAlgo.h"
