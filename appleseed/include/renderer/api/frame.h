#pragma once

#include "renderer/modeling/frame/frame.h"
