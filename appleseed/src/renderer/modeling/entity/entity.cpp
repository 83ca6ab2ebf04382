/*
 * Gives entities their shared state: a class id fixed at construction, a name, a parent link and
 * parameters. ConnectableEntity only forwards its arguments to Entity.
 */
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/connectableentity.h"

namespace renderer
{

Entity::Entity(const foundation::UniqueID class_uid) : m_class_uid(class_uid), m_parent(nullptr) {}

Entity::Entity(const foundation::UniqueID class_uid, const ParamArray& params)
    : m_class_uid(class_uid), m_parent(nullptr), m_params(params)
{
}

Entity::~Entity() = default;

foundation::UniqueID Entity::get_class_uid() const
{
    return m_class_uid;
}

void Entity::set_name(const char* name)
{
    // A null name is stored as an empty string, so get_name() never returns null.
    m_name = name ? name : "";
}

const char* Entity::get_name() const
{
    return m_name.c_str();
}

void Entity::set_parent(Entity* parent)
{
    // Only the pointer is stored: an entity neither owns its parent nor releases it on
    // destruction.
    m_parent = parent;
}

Entity* Entity::get_parent() const
{
    return m_parent;
}

ParamArray& Entity::get_parameters()
{
    return m_params;
}

const ParamArray& Entity::get_parameters() const
{
    return m_params;
}

ConnectableEntity::ConnectableEntity(const foundation::UniqueID class_uid) : Entity(class_uid) {}

ConnectableEntity::ConnectableEntity(const foundation::UniqueID class_uid, const ParamArray& params)
    : Entity(class_uid, params)
{
}

ConnectableEntity::~ConnectableEntity() = default;

} // namespace renderer
