/*
 * Owns a set of entities, kept in insertion order, and gives each the map's parent as it is
 * inserted. Lookups by id or name scan the entities one by one, so their cost grows with the map's
 * size. Entities are released on removal, on clearing and when the map is destroyed.
 */
#include "renderer/modeling/entity/entitymap.h"

#include "renderer/modeling/entity/entity.h"

#include <algorithm>
#include <cstring>

namespace renderer
{

EntityMap::EntityMap(Entity* parent) : m_parent(parent) {}

EntityMap::~EntityMap()
{
    clear();
}

void EntityMap::clear()
{
    // The storage is emptied before any release() runs, so code reached from there sees an empty
    // map and cannot disturb this loop.
    Storage entities;
    entities.swap(m_storage);
    for (Entity* entity : entities)
        entity->release();
}

size_t EntityMap::size() const
{
    return m_storage.size();
}

bool EntityMap::empty() const
{
    return m_storage.empty();
}

void EntityMap::insert(foundation::auto_release_ptr<Entity> entity)
{
    if (!entity)
        return;
    // The map takes the entity only once it holds it: if storing throws, the caller's pointer
    // releases it.
    m_storage.push_back(entity.get());
    entity->set_parent(m_parent);
    entity.release();
}

void EntityMap::remove(const foundation::UniqueID id)
{
    const Storage::iterator it = std::find_if(m_storage.begin(), m_storage.end(),
                                              [id](const Entity* e) { return e->get_uid() == id; });
    if (it == m_storage.end())
        return;
    // The pointer is read before erase() invalidates the iterator, and the entry is gone before
    // its entity is released.
    Entity* entity = *it;
    m_storage.erase(it);
    entity->release();
}

Entity* EntityMap::get_by_uid(const foundation::UniqueID id) const
{
    for (Entity* entity : m_storage)
    {
        if (entity->get_uid() == id)
            return entity;
    }
    return nullptr;
}

Entity* EntityMap::get_by_name(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Names are not checked for duplicates on insertion; the first inserted wins.
    for (Entity* entity : m_storage)
    {
        if (std::strcmp(entity->get_name(), name) == 0)
            return entity;
    }
    return nullptr;
}

EntityMap::iterator EntityMap::begin()
{
    return iterator(m_storage.cbegin());
}

EntityMap::iterator EntityMap::end()
{
    return iterator(m_storage.cend());
}

EntityMap::const_iterator EntityMap::begin() const
{
    return const_iterator(m_storage.cbegin());
}

EntityMap::const_iterator EntityMap::end() const
{
    return const_iterator(m_storage.cend());
}

} // namespace renderer
