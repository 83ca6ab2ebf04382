/*
 * Describes an environment by two optional names, "environment_edf" and "environment_shader", kept
 * in the parameters and resolved on demand. A lookup goes from the parent, if that is a scene, to
 * the scene's container of the matching kind, and gives null without a scene or a name. The
 * factory publishes the same two keys as input metadata, so a key changed in one place must change
 * in the other.
 */
#include "renderer/modeling/environment/environment.h"

#include "foundation/utility/containers/dictionary.h"
#include "renderer/modeling/entity/inputmetadata.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

namespace renderer
{

namespace
{

// Shared by the entity and its factory, so that both report the same model.
const char* const EnvironmentModel = "generic_environment";

// The entity of `container` that the input `key` of `params` names, or null.
template <typename Container>
typename Container::value_type* named_entity(const ParamArray& params, const char* key,
                                             const Container& container)
{
    return params.strings().exist(key) ? container.get_by_name(params.strings().get(key)) : nullptr;
}

// The scene that holds the environment, or null.
const Scene* scene_of(const Entity* parent)
{
    // The class id is compared first because static_cast checks nothing at run time.
    return parent && parent->get_class_uid() == Scene::get_class_uid()
               ? static_cast<const Scene*>(parent)
               : nullptr;
}

} // namespace

foundation::UniqueID Environment::get_class_uid()
{
    // Made on the first call and kept, so that every Environment carries the same id.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Environment::Environment(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    set_name(name);
}

Environment::~Environment() = default;

void Environment::release()
{
    // The object must come from new, as in create(), and must not be used after this call.
    delete this;
}

const char* Environment::get_model() const
{
    return EnvironmentModel;
}

// The name is looked up on each call, so a new parent or a renamed input shows in the next result.
EnvironmentEDF* Environment::get_uncached_environment_edf() const
{
    const Scene* scene = scene_of(get_parent());
    return scene ? named_entity(m_params, "environment_edf", scene->environment_edfs()) : nullptr;
}

EnvironmentShader* Environment::get_uncached_environment_shader() const
{
    const Scene* scene = scene_of(get_parent());
    return scene ? named_entity(m_params, "environment_shader", scene->environment_shaders())
                 : nullptr;
}

const char* EnvironmentFactory::get_model()
{
    return EnvironmentModel;
}

foundation::DictionaryArray EnvironmentFactory::get_input_metadata()
{
    using namespace input_metadata;
    foundation::DictionaryArray metadata;
    metadata.push_back(entity("environment_edf", "Environment EDF", EnvironmentEDFs, Optional));
    metadata.push_back(
        entity("environment_shader", "Environment Shader", EnvironmentShaders, Optional));
    return metadata;
}

foundation::auto_release_ptr<Environment> EnvironmentFactory::create(const char* name,
                                                                     const ParamArray& params)
{
    return foundation::auto_release_ptr<Environment>(new Environment(name, params));
}

} // namespace renderer
