#pragma once

#include "renderer/modeling/color/colorentity.h"
