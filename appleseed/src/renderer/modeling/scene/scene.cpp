/*
 * Implements BaseGroup, the set of containers that scenes and assemblies share, and Scene, which
 * adds cameras, environment EDFs, environment shaders and at most one environment. Both classes
 * keep their state behind a pointer named impl, and inside Scene that name means Scene's own, so
 * the inherited containers are reached through the BaseGroup accessors. An assembly is itself a
 * BaseGroup, so assemblies can nest.
 */
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/basegroup.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/texture/texture.h"

namespace renderer
{

struct BaseGroup::Impl
{
    explicit Impl(Entity* parent)
        : m_colors(parent), m_textures(parent), m_texture_instances(parent),
          m_shader_groups(parent), m_assemblies(parent), m_assembly_instances(parent)
    {
    }

    ColorContainer m_colors;
    TextureContainer m_textures;
    TextureInstanceContainer m_texture_instances;
    ShaderGroupContainer m_shader_groups;
    AssemblyContainer m_assemblies;
    AssemblyInstanceContainer m_assembly_instances;
};

// The parent is the entity the group is part of: Scene and Assembly pass themselves, and Impl
// hands the pointer to its six containers.
BaseGroup::BaseGroup(Entity* parent) : impl(new Impl(parent)) {}

BaseGroup::~BaseGroup()
{
    delete impl;
}

// A const accessor can return a mutable container because the constness of the group does not
// extend through the impl pointer; the other accessors rely on this too.
ColorContainer& BaseGroup::colors() const
{
    return impl->m_colors;
}

TextureContainer& BaseGroup::textures() const
{
    return impl->m_textures;
}

TextureInstanceContainer& BaseGroup::texture_instances() const
{
    return impl->m_texture_instances;
}

ShaderGroupContainer& BaseGroup::shader_groups() const
{
    return impl->m_shader_groups;
}

AssemblyContainer& BaseGroup::assemblies() const
{
    return impl->m_assemblies;
}

AssemblyInstanceContainer& BaseGroup::assembly_instances() const
{
    return impl->m_assembly_instances;
}

void BaseGroup::clear()
{
    // Assembly instances name their assembly, so they go first and none is left here naming an
    // assembly this call has already removed.
    impl->m_assembly_instances.clear();
    impl->m_assemblies.clear();
    impl->m_colors.clear();
    impl->m_textures.clear();
    impl->m_texture_instances.clear();
    impl->m_shader_groups.clear();
}

struct Scene::Impl
{
    explicit Impl(Entity* parent)
        : m_cameras(parent), m_environment_edfs(parent), m_environment_shaders(parent)
    {
    }

    CameraContainer m_cameras;
    EnvironmentEDFContainer m_environment_edfs;
    EnvironmentShaderContainer m_environment_shaders;
    foundation::auto_release_ptr<Environment> m_environment;
};

foundation::UniqueID Scene::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Scene::Scene() : Entity(get_class_uid()), BaseGroup(this), impl(new Impl(this))
{
    set_name("scene");
}

// Runs before the BaseGroup destructor. Within Impl the environment is destroyed first, being
// declared last, then the environment shaders, the environment EDFs and the cameras.
Scene::~Scene()
{
    delete impl;
}

void Scene::release()
{
    delete this;
}

void Scene::set_environment(foundation::auto_release_ptr<Environment> environment)
{
    // An empty pointer is accepted: it has no entity to parent, and storing it leaves the scene
    // without an environment.
    if (environment)
        environment->set_parent(this);
    // The parent is set before this handover, as the parameter may no longer hold the environment
    // afterwards.
    impl->m_environment = environment;
}

// Null until an environment has been set, so callers must check the result.
Environment* Scene::get_environment() const
{
    return impl->m_environment.get();
}

CameraContainer& Scene::cameras() const
{
    return impl->m_cameras;
}

EnvironmentEDFContainer& Scene::environment_edfs() const
{
    return impl->m_environment_edfs;
}

EnvironmentShaderContainer& Scene::environment_shaders() const
{
    return impl->m_environment_shaders;
}

foundation::auto_release_ptr<Scene> SceneFactory::create()
{
    return foundation::auto_release_ptr<Scene>(new Scene());
}

} // namespace renderer
