/*
 * Names the map type through which a project exposes its configurations.
 */
#pragma once

#include "renderer/modeling/entity/entitymap.h"

namespace renderer
{

class Configuration;

typedef TypedEntityMap<Configuration> ConfigurationContainer;

} // namespace renderer
