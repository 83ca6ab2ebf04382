/*
 * Names owning entity containers by element type, so that headers can hold them without including
 * the entity classes.
 */
#pragma once

#include "renderer/modeling/entity/entityvector.h"

namespace renderer
{

// Inserting, looking up or dereferencing an iterator needs the full class, as each converts
// between it and Entity.
class ColorEntity;
class Shader;
class ShaderConnection;
class ShaderParam;
class Texture;
class TextureInstance;

typedef TypedEntityVector<ColorEntity> ColorContainer;
typedef TypedEntityVector<Shader> ShaderContainer;
typedef TypedEntityVector<ShaderConnection> ShaderConnectionContainer;
typedef TypedEntityVector<ShaderParam> ShaderParamContainer;
typedef TypedEntityVector<Texture> TextureContainer;
typedef TypedEntityVector<TextureInstance> TextureInstanceContainer;

} // namespace renderer
