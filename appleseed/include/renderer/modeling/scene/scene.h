#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"

namespace renderer
{

class Environment;

// The top of a scene: the containers of a BaseGroup, its cameras, the environment EDFs and
// environment shaders that environments name, and the one environment. Entities inserted anywhere
// in it get the scene as their parent. Made by SceneFactory, named "scene".
class APPLESEED_DLLSYMBOL Scene : public Entity, public BaseGroup
{
public:
    // The class id shared by every scene.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // Takes the environment, releasing the one set before (if any). A null pointer leaves the
    // scene without an environment.
    void set_environment(foundation::auto_release_ptr<Environment> environment);

    // The environment, or null when none is set.
    Environment* get_environment() const;

    CameraContainer& cameras() const;
    EnvironmentEDFContainer& environment_edfs() const;
    EnvironmentShaderContainer& environment_shaders() const;

private:
    friend class SceneFactory;

    struct Impl;
    Impl* impl;

    Scene();
    ~Scene() override;
};

class APPLESEED_DLLSYMBOL SceneFactory
{
public:
    // A new, empty scene owned by the caller.
    static foundation::auto_release_ptr<Scene> create();
};

} // namespace renderer
