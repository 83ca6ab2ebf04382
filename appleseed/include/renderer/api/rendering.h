#pragma once

#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/tilecallbackbase.h"
