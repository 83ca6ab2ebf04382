/*
 * Builds textures and the instances that refer to them, both as named entities that carry their
 * parameters. Callers go through the factories, which allocate with new and hand back an
 * auto_release_ptr; release() is the matching delete. An instance holds its texture's name rather
 * than a pointer, so the two can be created in either order.
 */
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/disktexture2d.h"

#include "foundation/utility/searchpaths.h"
#include "renderer/utility/paramarray.h"

namespace renderer
{

namespace
{

// Shared by the texture and its factory, so get_model() gives the same text for both.
const char* const DiskTexture2dModel = "disk_texture_2d";

// Names its image file; loading the file is left to rendering, which this layer does not do.
class DiskTexture2d : public Texture
{
public:
    DiskTexture2d(const char* name, const ParamArray& params,
                  const foundation::SearchPaths& search_paths)
        : Texture(name, params), m_search_paths(search_paths)
    {
    }

    void release() override { delete this; }

    const char* get_model() const override { return DiskTexture2dModel; }

private:
    // A copy of its own, so the object passed to the constructor need not outlive the texture.
    const foundation::SearchPaths m_search_paths;
};

} // namespace

foundation::UniqueID Texture::get_class_uid()
{
    // Initialised on the first call and then kept, so all textures, whatever their model, pass the
    // same id to Entity.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Texture::Texture(const char* name, const ParamArray& params) : Entity(get_class_uid(), params)
{
    set_name(name);
}

Texture::~Texture() = default;

void DiskTexture2dFactory::release()
{
    // Requires a factory allocated with new; no member may be touched afterwards.
    delete this;
}

const char* DiskTexture2dFactory::get_model() const
{
    return DiskTexture2dModel;
}

foundation::auto_release_ptr<Texture>
DiskTexture2dFactory::create(const char* name, const ParamArray& params,
                             const foundation::SearchPaths& search_paths) const
{
    return foundation::auto_release_ptr<Texture>(new DiskTexture2d(name, params, search_paths));
}

foundation::UniqueID TextureInstance::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

TextureInstance::TextureInstance(const char* name, const ParamArray& params,
                                 const char* texture_name, const foundation::Transformf& transform)
    : Entity(get_class_uid(), params), m_texture_name(texture_name), m_transform(transform)
{
    set_name(name);
}

TextureInstance::~TextureInstance() = default;

void TextureInstance::release()
{
    delete this;
}

const char* TextureInstance::get_texture_name() const
{
    // The pointer refers to storage held by this instance, so it must not be used after release().
    return m_texture_name.c_str();
}

const foundation::Transformf& TextureInstance::get_transform() const
{
    return m_transform;
}

foundation::auto_release_ptr<TextureInstance>
TextureInstanceFactory::create(const char* name, const ParamArray& params, const char* texture_name,
                               const foundation::Transformf& transform)
{
    return foundation::auto_release_ptr<TextureInstance>(
        new TextureInstance(name, params, texture_name, transform));
}

} // namespace renderer
