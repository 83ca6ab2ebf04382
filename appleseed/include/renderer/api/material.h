#pragma once

#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/oslmaterial.h"
