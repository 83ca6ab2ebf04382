#pragma once

#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texture.h"
