#ifndef VORNAPPLESEED_MESH_ALGO_H
#define VORNAPPLESEED_MESH_ALGO_H

#include "VornAppleseed/Export.h"

#endif // VORNAPPLESEED_MESH_ALGO_H
