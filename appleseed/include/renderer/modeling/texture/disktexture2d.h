#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/texture/itexturefactory.h"

namespace foundation
{
class SearchPaths;
}

namespace renderer
{

class ParamArray;
class Texture;

// Makes textures read from an image file named by the "filename" parameter. The file is neither
// opened nor checked at creation.
class APPLESEED_DLLSYMBOL DiskTexture2dFactory : public ITextureFactory
{
public:
    void release() override;

    // "disk_texture_2d".
    const char* get_model() const override;

    // A new texture with a copy of params; the search paths are kept for resolving the file.
    foundation::auto_release_ptr<Texture>
    create(const char* name, const ParamArray& params,
           const foundation::SearchPaths& search_paths) const override;
};

} // namespace renderer
