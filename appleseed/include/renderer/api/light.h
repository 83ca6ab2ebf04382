#pragma once

#include "renderer/modeling/light/directionallight.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/maxomnilight.h"
#include "renderer/modeling/light/maxspotlight.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/light/spotlight.h"
#include "renderer/modeling/light/sunlight.h"
