#include "VornAppleseed/ColorAlgo.h"
