/*
 * Puts a texture read from disk, and an instance that places it, into the caller's two containers
 * and returns the name the instance ended up with. Both public functions run the same steps and
 * differ only in the parameters they give the instance. The texture has to go in first, because
 * the instance refers to it by name and that name is settled only on insertion.
 */
#include "VornAppleseed/TextureAlgo.h"

#include "VornAppleseed/EntityAlgo.h"

#include "NulCharacters.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/utility.h"

namespace
{

std::string
doCreateTextureEntity(renderer::TypedEntityVector<renderer::Texture>& textures,
                      renderer::TypedEntityVector<renderer::TextureInstance>& textureInstances,
                      const foundation::SearchPaths& searchPaths, const std::string& textureName,
                      const std::string& fileName, const renderer::ParamArray& instanceParams)
{
    // Both go to appleseed as C strings; refused before the texture is made.
    VornAppleseed::NulCharacters::refuse("Texture name", textureName);
    VornAppleseed::NulCharacters::refuse("Texture file name", fileName);

    renderer::ParamArray textureParams;
    textureParams.insert("filename", fileName.c_str());
    // The values in the file are taken as already linear, so appleseed applies no sRGB decoding to
    // them.
    textureParams.insert("color_space", "linear_rgb");

    foundation::auto_release_ptr<renderer::Texture> texture =
        renderer::DiskTexture2dFactory().create(textureName.c_str(), textureParams, searchPaths);
    const std::string uniqueTextureName =
        VornAppleseed::EntityAlgo::insertEntityWithUniqueName(textures, texture, textureName);

    // The instance must name the texture as it was really inserted, which may differ from the
    // name asked for.
    const std::string instanceName = uniqueTextureName + "_instance";
    // If "wood" came back from the first insertion as "wood1", this instance is asked for as
    // "wood1_instance" and looks up "wood1".
    foundation::auto_release_ptr<renderer::TextureInstance> instance =
        renderer::TextureInstanceFactory::create(instanceName.c_str(), instanceParams,
                                                 uniqueTextureName.c_str(),
                                                 foundation::Transformf::identity());
    // This insertion can change the name as well, so callers should refer to the instance by the
    // returned string, not by one built from `textureName`.
    return VornAppleseed::EntityAlgo::insertEntityWithUniqueName(textureInstances, instance,
                                                                 instanceName);
}

} // namespace

std::string VornAppleseed::TextureAlgo::createTextureEntity(
    renderer::TypedEntityVector<renderer::Texture>& textures,
    renderer::TypedEntityVector<renderer::TextureInstance>& textureInstances,
    const foundation::SearchPaths& searchPaths, const std::string& textureName,
    const std::string& fileName)
{
    return doCreateTextureEntity(textures, textureInstances, searchPaths, textureName, fileName,
                                 renderer::ParamArray());
}

std::string VornAppleseed::TextureAlgo::createAlphaMapTextureEntity(
    renderer::TypedEntityVector<renderer::Texture>& textures,
    renderer::TypedEntityVector<renderer::TextureInstance>& textureInstances,
    const foundation::SearchPaths& searchPaths, const std::string& textureName,
    const std::string& fileName)
{
    renderer::ParamArray instanceParams;
    // "detect" leaves appleseed to choose between the image's alpha channel and its luminance as
    // the source of alpha. It is set on the instance; the texture itself is made as for a colour
    // map.
    instanceParams.insert("alpha_mode", "detect");
    return doCreateTextureEntity(textures, textureInstances, searchPaths, textureName, fileName,
                                 instanceParams);
}
