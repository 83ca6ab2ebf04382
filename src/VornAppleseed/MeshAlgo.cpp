#include "VornAppleseed/MeshAlgo.h"
