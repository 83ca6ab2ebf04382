#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/project/configurationcontainer.h"

#include <cstddef>

namespace foundation
{
class SearchPaths;
}

namespace renderer
{

class Camera;
class Frame;
class Scene;

// A whole rendering job: a scene, the frame it is rendered into, the configurations that say how,
// the search paths of its files, and the path and format revision of its project file. The
// project owns its scene, frame and configurations. Made by ProjectFactory, with the base
// configurations ("base_final", "base_interactive") already in it.
class APPLESEED_DLLSYMBOL Project : public Entity
{
public:
    // The class id shared by every project.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // ProjectFormatRevision until set.
    void set_format_revision(const size_t format_revision);
    size_t get_format_revision() const;

    // The path of the project file, none until set; a null path is stored as the empty path.
    bool has_path() const;
    void set_path(const char* path);
    const char* get_path() const;

    foundation::SearchPaths& search_paths() const;

    // Take the scene or the frame, releasing the one set before (if any); null leaves the project
    // without one. The scene and the frame get the project as their parent.
    void set_scene(foundation::auto_release_ptr<Scene> scene);
    Scene* get_scene() const;
    void set_frame(foundation::auto_release_ptr<Frame> frame);
    Frame* get_frame() const;

    ConfigurationContainer& configurations() const;

    // Adds "final", based on "base_final", and "interactive", based on "base_interactive", both
    // without parameters of their own.
    void add_default_configurations();

    // The scene's camera that the frame's "camera" parameter names; null without a frame, a scene,
    // that parameter or a camera of that name.
    Camera* get_uncached_active_camera() const;

private:
    friend class ProjectFactory;

    struct Impl;
    Impl* impl;

    explicit Project(const char* name);
    ~Project() override;
};

class APPLESEED_DLLSYMBOL ProjectFactory
{
public:
    // A new project owned by the caller, without a scene or frame, holding the base
    // configurations.
    static foundation::auto_release_ptr<Project> create(const char* name);
};

} // namespace renderer
