#pragma once

#include "foundation/utility/log.h"
#include "renderer/global/globallogger.h"
