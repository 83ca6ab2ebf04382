#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"

namespace renderer
{

class Object;
class ParamArray;

// Makes objects of one model.
class APPLESEED_DLLSYMBOL IObjectFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // A new object owned by the caller.
    virtual foundation::auto_release_ptr<Object> create(const char* name,
                                                        const ParamArray& params) const = 0;
};

} // namespace renderer
