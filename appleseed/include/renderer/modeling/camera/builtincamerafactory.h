#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/camera/icamerafactory.h"

namespace renderer
{

class Camera;
class ParamArray;

// Base of the factories of the built-in camera models. No projection is computed, so the models
// differ only in their name, which the camera's get_model() returns too.
class APPLESEED_DLLSYMBOL BuiltinCameraFactory : public ICameraFactory
{
public:
    void release() override;

    const char* get_model() const override;

    foundation::auto_release_ptr<Camera> create(const char* name,
                                                const ParamArray& params) const override;

protected:
    // model: a string that outlives the factory.
    explicit BuiltinCameraFactory(const char* model);

private:
    const char* const m_model;
};

} // namespace renderer
