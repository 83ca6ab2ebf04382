#pragma once

#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
