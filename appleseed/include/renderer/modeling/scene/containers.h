#pragma once

#include "renderer/modeling/entity/entityvector.h"

namespace renderer
{

class ColorEntity;
class EnvironmentEDF;
class EnvironmentShader;
class Light;
class Shader;
class ShaderConnection;
class ShaderGroup;
class ShaderParam;
class Texture;
class TextureInstance;

typedef TypedEntityVector<ColorEntity> ColorContainer;
typedef TypedEntityVector<EnvironmentEDF> EnvironmentEDFContainer;
typedef TypedEntityVector<EnvironmentShader> EnvironmentShaderContainer;
typedef TypedEntityVector<Light> LightContainer;
typedef TypedEntityVector<Shader> ShaderContainer;
typedef TypedEntityVector<ShaderConnection> ShaderConnectionContainer;
typedef TypedEntityVector<ShaderGroup> ShaderGroupContainer;
typedef TypedEntityVector<ShaderParam> ShaderParamContainer;
typedef TypedEntityVector<Texture> TextureContainer;
typedef TypedEntityVector<TextureInstance> TextureInstanceContainer;

} // namespace renderer
