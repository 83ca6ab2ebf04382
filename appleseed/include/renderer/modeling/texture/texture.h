#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

class ParamArray;

// Base of the textures.
class APPLESEED_DLLSYMBOL Texture : public Entity
{
public:
    // The class id shared by every texture.
    static foundation::UniqueID get_class_uid();

    Texture(const char* name, const ParamArray& params);

    // The model name, such as "disk_texture_2d".
    virtual const char* get_model() const = 0;

protected:
    ~Texture() override;
};

} // namespace renderer
