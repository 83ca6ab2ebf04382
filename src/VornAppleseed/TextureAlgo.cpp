#include "VornAppleseed/TextureAlgo.h"
