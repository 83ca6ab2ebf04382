#pragma once

#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"
