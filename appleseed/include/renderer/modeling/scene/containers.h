/*
 * Names one container type per kind of entity, so that BaseGroup, Assembly and Scene can declare
 * accessors that return references to them.
 */
#pragma once

#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"

namespace renderer
{

class Assembly;
class AssemblyInstance;
class Camera;
class ColorEntity;
class EnvironmentEDF;
class EnvironmentShader;
class Light;
class Material;
class Object;
class ObjectInstance;
class Shader;
class ShaderConnection;
class ShaderGroup;
class ShaderParam;
class Texture;
class TextureInstance;

// Only assemblies and assembly instances use the map template; every kind after them uses the
// vector one.
typedef TypedEntityMap<Assembly> AssemblyContainer;
typedef TypedEntityMap<AssemblyInstance> AssemblyInstanceContainer;
typedef TypedEntityVector<Camera> CameraContainer;
typedef TypedEntityVector<ColorEntity> ColorContainer;
typedef TypedEntityVector<EnvironmentEDF> EnvironmentEDFContainer;
typedef TypedEntityVector<EnvironmentShader> EnvironmentShaderContainer;
typedef TypedEntityVector<Light> LightContainer;
typedef TypedEntityVector<Material> MaterialContainer;
typedef TypedEntityVector<Object> ObjectContainer;
typedef TypedEntityVector<ObjectInstance> ObjectInstanceContainer;
typedef TypedEntityVector<Shader> ShaderContainer;
typedef TypedEntityVector<ShaderConnection> ShaderConnectionContainer;
typedef TypedEntityVector<ShaderGroup> ShaderGroupContainer;
typedef TypedEntityVector<ShaderParam> ShaderParamContainer;
typedef TypedEntityVector<Texture> TextureContainer;
typedef TypedEntityVector<TextureInstance> TextureInstanceContainer;

} // namespace renderer
