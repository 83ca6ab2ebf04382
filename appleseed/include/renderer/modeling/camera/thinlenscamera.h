#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/camera/builtincamerafactory.h"

namespace renderer
{

// Makes cameras of the built-in "thinlens_camera" model.
class APPLESEED_DLLSYMBOL ThinLensCameraFactory : public BuiltinCameraFactory
{
public:
    ThinLensCameraFactory();
};

} // namespace renderer
