#pragma once

#include "renderer/modeling/camera/builtincamerafactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/camera/thinlenscamera.h"
