#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/camera/builtincamerafactory.h"

namespace renderer
{

// Makes cameras of the built-in "orthographic_camera" model.
class APPLESEED_DLLSYMBOL OrthographicCameraFactory : public BuiltinCameraFactory
{
public:
    OrthographicCameraFactory();
};

} // namespace renderer
