#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entityvector.h"
