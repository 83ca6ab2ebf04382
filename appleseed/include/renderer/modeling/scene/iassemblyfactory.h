#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/utility/paramarray.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class Assembly;

// Makes assemblies of one model.
class APPLESEED_DLLSYMBOL IAssemblyFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // A new, empty assembly owned by the caller, with a copy of params.
    virtual foundation::auto_release_ptr<Assembly>
    create(const char* name, const ParamArray& params = ParamArray()) const = 0;
};

} // namespace renderer
