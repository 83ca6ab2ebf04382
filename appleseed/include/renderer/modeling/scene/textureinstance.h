#pragma once

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

#include <string>

namespace renderer
{

class ParamArray;

// A use of a texture, which it names (the texture is looked up by that name, not held).
class APPLESEED_DLLSYMBOL TextureInstance : public Entity
{
public:
    // The class id shared by every texture instance.
    static foundation::UniqueID get_class_uid();

    void release() override;

    const char* get_texture_name() const;
    const foundation::Transformf& get_transform() const;

private:
    friend class TextureInstanceFactory;

    TextureInstance(const char* name, const ParamArray& params, const char* texture_name,
                    const foundation::Transformf& transform);
    ~TextureInstance() override;

    const std::string m_texture_name;
    const foundation::Transformf m_transform;
};

class APPLESEED_DLLSYMBOL TextureInstanceFactory
{
public:
    // A new texture instance owned by the caller, with a copy of params.
    static foundation::auto_release_ptr<TextureInstance>
    create(const char* name, const ParamArray& params, const char* texture_name,
           const foundation::Transformf& transform = foundation::Transformf::identity());
};

} // namespace renderer
