#pragma once

#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"
