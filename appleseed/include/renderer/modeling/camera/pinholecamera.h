#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/camera/builtincamerafactory.h"

namespace renderer
{

// Makes cameras of the built-in "pinhole_camera" model.
class APPLESEED_DLLSYMBOL PinholeCameraFactory : public BuiltinCameraFactory
{
public:
    PinholeCameraFactory();
};

} // namespace renderer
