#pragma once

#include "renderer/modeling/environment/environment.h"
