#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"

namespace foundation
{
class SearchPaths;
}

namespace renderer
{

class ParamArray;
class Texture;

// Makes textures of one model.
class APPLESEED_DLLSYMBOL ITextureFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // A new texture owned by the caller.
    virtual foundation::auto_release_ptr<Texture>
    create(const char* name, const ParamArray& params,
           const foundation::SearchPaths& search_paths) const = 0;
};

} // namespace renderer
