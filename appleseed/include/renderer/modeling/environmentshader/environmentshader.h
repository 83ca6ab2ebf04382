#pragma once

#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/connectableentity.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class BaseGroup;
class OnFrameBeginRecorder;
class ParamArray;
class Project;

// Base of the environment shaders, which give what a ray that leaves the scene sees: a model name
// and a private copy of the parameters.
class APPLESEED_DLLSYMBOL EnvironmentShader : public ConnectableEntity
{
public:
    // The class id shared by every environment shader.
    static foundation::UniqueID get_class_uid();

    EnvironmentShader(const char* name, const ParamArray& params);

    // The model name, such as "edf_environment_shader".
    virtual const char* get_model() const = 0;

protected:
    ~EnvironmentShader() override;
};

} // namespace renderer
