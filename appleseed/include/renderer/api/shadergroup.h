#pragma once

#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
