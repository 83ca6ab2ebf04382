#pragma once

#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/textureinstance.h"
