#pragma once

#include "renderer/global/globallogger.h"
