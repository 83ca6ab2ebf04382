#include "VornAppleseed/VornLogTarget.h"
