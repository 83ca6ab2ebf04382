#ifndef VORNAPPLESEED_TEXTURE_ALGO_H
#define VORNAPPLESEED_TEXTURE_ALGO_H

#include "VornAppleseed/Export.h"

#include "foundation/utility/searchpaths.h"
#include "renderer/api/entity.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"

#include <string>

// Image files as appleseed textures.
//
// Principles: an image file becomes a disk texture naming it and a texture instance referring to
// that texture; the rest of the scene refers to the instance, by the name returned. Both entities
// belong to the caller's containers, each under a name made unique within its own container
// (EntityAlgo): a texture and an instance never collide with each other. Every call creates a new
// pair, also for a file used before. The file is neither opened nor checked here; appleseed
// resolves it through the search paths when it loads it. No messages, no state, no locks: two
// calls into the same containers must not run at once.

namespace VornAppleseed
{

namespace TextureAlgo
{

// Creates the texture, with "filename" = fileName and "color_space" = "linear_rgb", under the
// name made unique from textureName, then the instance, with no parameters and the identity
// transform, referring to the texture's unique name, under the name made unique from that name
// followed by "_instance" (wood gives wood_instance; a second wood gives wood_2 and
// wood_2_instance). Returns the instance's unique name. Throws what appleseed throws (if the
// instance fails, the texture stays in its container) and, before anything is made,
// Vorn::Exception (the NUL shown as \0):
// - "Texture name \"<name>\" contains a NUL character."
// - "Texture file name \"<name>\" contains a NUL character."
VORNAPPLESEED_API std::string
createTextureEntity(renderer::TypedEntityVector<renderer::Texture>& textures,
                    renderer::TypedEntityVector<renderer::TextureInstance>& textureInstances,
                    const foundation::SearchPaths& searchPaths, const std::string& textureName,
                    const std::string& fileName);

// As createTextureEntity, for an alpha map: the same texture and names, but the instance carries
// "alpha_mode" = "detect".
VORNAPPLESEED_API std::string createAlphaMapTextureEntity(
    renderer::TypedEntityVector<renderer::Texture>& textures,
    renderer::TypedEntityVector<renderer::TextureInstance>& textureInstances,
    const foundation::SearchPaths& searchPaths, const std::string& textureName,
    const std::string& fileName);

} // namespace TextureAlgo

} // namespace VornAppleseed

#endif // VORNAPPLESEED_TEXTURE_ALGO_H
