/*
 * Keeps a project's state behind a private implementation: format revision, path, search paths,
 * scene, frame and configurations. The constructor inserts the two base configurations, which
 * add_default_configurations later looks up by name to give "final" and "interactive" their bases.
 * Scene and frame are owned and stay null until set, so a lookup that needs both, such as the
 * active camera's, has to cope with either missing.
 */
#include "renderer/modeling/project/project.h"

#include "foundation/utility/searchpaths.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/projectformatrevision.h"
#include "renderer/modeling/scene/scene.h"

#include <string>

namespace renderer
{

struct Project::Impl
{
    explicit Impl(Entity* parent) : m_configurations(parent) {}

    size_t m_format_revision = ProjectFormatRevision;
    std::string m_path;
    mutable foundation::SearchPaths m_search_paths;
    foundation::auto_release_ptr<Scene> m_scene;
    foundation::auto_release_ptr<Frame> m_frame;
    mutable ConfigurationContainer m_configurations;
};

foundation::UniqueID Project::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Project::Project(const char* name) : Entity(get_class_uid()), impl(new Impl(this))
{
    set_name(name);
    impl->m_configurations.insert(BaseConfigurationFactory::create_base_final());
    impl->m_configurations.insert(BaseConfigurationFactory::create_base_interactive());
}

Project::~Project()
{
    delete impl;
}

void Project::release()
{
    delete this;
}

void Project::set_format_revision(const size_t format_revision)
{
    impl->m_format_revision = format_revision;
}

size_t Project::get_format_revision() const
{
    return impl->m_format_revision;
}

bool Project::has_path() const
{
    return !impl->m_path.empty();
}

void Project::set_path(const char* path)
{
    // A null path is stored as the empty one, which has_path reports as no path and get_path
    // returns as an empty string rather than null.
    impl->m_path = path ? path : "";
}

const char* Project::get_path() const
{
    return impl->m_path.c_str();
}

foundation::SearchPaths& Project::search_paths() const
{
    return impl->m_search_paths;
}

void Project::set_scene(foundation::auto_release_ptr<Scene> scene)
{
    // The parent is set while `scene` still holds the entity, since the assignment below passes
    // ownership to the member. A null scene is accepted and clears the current one.
    if (scene)
        scene->set_parent(this);
    impl->m_scene = scene;
}

Scene* Project::get_scene() const
{
    return impl->m_scene.get();
}

void Project::set_frame(foundation::auto_release_ptr<Frame> frame)
{
    if (frame)
        frame->set_parent(this);
    impl->m_frame = frame;
}

Frame* Project::get_frame() const
{
    return impl->m_frame.get();
}

ConfigurationContainer& Project::configurations() const
{
    return impl->m_configurations;
}

void Project::add_default_configurations()
{
    struct Default
    {
        const char* m_name;
        const char* m_base;
    };
    for (const Default& item :
         {Default{"final", "base_final"}, Default{"interactive", "base_interactive"}})
    {
        foundation::auto_release_ptr<Configuration> configuration =
            ConfigurationFactory::create(item.m_name);
        // The base is the entity the constructor inserted, so both ends of the link live in this
        // same container.
        configuration->set_base(impl->m_configurations.get_by_name(item.m_base));
        impl->m_configurations.insert(configuration);
    }
}

Camera* Project::get_uncached_active_camera() const
{
    if (!impl->m_frame || !impl->m_scene)
        return nullptr;
    // The name is looked up anew on each call, so a change of frame or camera shows at once.
    const char* name = impl->m_frame->get_active_camera_name();
    return name != nullptr ? impl->m_scene->cameras().get_by_name(name) : nullptr;
}

foundation::auto_release_ptr<Project> ProjectFactory::create(const char* name)
{
    return foundation::auto_release_ptr<Project>(new Project(name));
}

} // namespace renderer
