// compiles alone: the scene umbrella gives the scene, its containers and the texture instances
// they hold, and the entity vectors' members.
#include "renderer/api/scene.h"

#include <cstddef>

size_t texture_instance_count(const char* texture)
{
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->texture_instances().insert(
        renderer::TextureInstanceFactory::create("instance", renderer::ParamArray(), texture));
    size_t count = 0;
    for (const renderer::TextureInstance& instance : scene->texture_instances())
        count += instance.get_parent() == scene.get() ? 1 : 0;
    return count + scene->colors().size() + scene->environment_edfs().size();
}
