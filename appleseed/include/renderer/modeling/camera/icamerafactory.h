#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"

namespace renderer
{

class Camera;
class ParamArray;

// Makes cameras of one model.
class APPLESEED_DLLSYMBOL ICameraFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // A new camera owned by the caller, with a copy of params.
    virtual foundation::auto_release_ptr<Camera> create(const char* name,
                                                        const ParamArray& params) const = 0;
};

} // namespace renderer
