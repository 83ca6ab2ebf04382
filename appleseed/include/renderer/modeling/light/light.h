#pragma once

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class BaseGroup;
class LightTargetArray;
class OnFrameBeginRecorder;
class ParamArray;
class Project;
class ShadingContext;

// Base of the lights: a model name, a private copy of the parameters and one static
// light-to-world transform (the identity until set). Spot, directional and sun lights emit along
// the -Z axis of that transform; point and spot lights sit at its origin.
class APPLESEED_DLLSYMBOL Light : public ConnectableEntity
{
public:
    // The class id shared by every light.
    static foundation::UniqueID get_class_uid();

    Light(const char* name, const ParamArray& params);

    // The model name, such as "point_light".
    virtual const char* get_model() const = 0;

    // The "importance_multiplier" parameter, 1.0 when it is not set (text that is no number is
    // reported through the global logger and gives 1.0 too).
    float get_uncached_importance_multiplier() const;

    void set_transform(const foundation::Transformd& transform);
    const foundation::Transformd& get_transform() const;

protected:
    ~Light() override;

private:
    foundation::Transformd m_transform;
};

} // namespace renderer
