#include "renderer/modeling/entity/entityvector.h"

#include "renderer/modeling/entity/entity.h"

namespace renderer
{

namespace
{

const size_t NotFound = ~size_t(0);

} // namespace

EntityVector::EntityVector(Entity* parent) : m_parent(parent) {}

EntityVector::~EntityVector()
{
    clear();
}

void EntityVector::clear()
{
    for (Entity* entity : m_storage)
        entity->release();
    m_storage.clear();
    m_id_index.clear();
    m_name_index.clear();
}

size_t EntityVector::size() const
{
    return m_storage.size();
}

bool EntityVector::empty() const
{
    return m_storage.empty();
}

size_t EntityVector::insert(foundation::auto_release_ptr<Entity> entity)
{
    if (!entity)
        return NotFound;

    // Make room everywhere first, so that a failed allocation leaves the container as it was
    // (the entity is then released by its owner). The storage grows geometrically: reserving
    // only one more slot would copy the whole vector on every insertion.
    const size_t index = m_storage.size();
    if (index == m_storage.capacity())
        m_storage.reserve(index < 8 ? 8 : 2 * index);
    const auto id_slot = m_id_index.emplace(entity->get_uid(), index);
    try
    {
        m_name_index.emplace(entity->get_name(), index);
    }
    catch (...)
    {
        m_id_index.erase(id_slot.first);
        throw;
    }

    entity->set_parent(m_parent);
    m_storage.push_back(entity.release());
    return index;
}

Entity* EntityVector::get_by_index(const size_t index) const
{
    return m_storage[index];
}

Entity* EntityVector::get_by_uid(const foundation::UniqueID id) const
{
    const auto it = m_id_index.find(id);
    return it == m_id_index.end() ? nullptr : m_storage[it->second];
}

Entity* EntityVector::get_by_name(const char* name) const
{
    const size_t index = get_index(name);
    return index == NotFound ? nullptr : m_storage[index];
}

size_t EntityVector::get_index(const char* name) const
{
    const auto it = m_name_index.find(name);
    return it == m_name_index.end() ? NotFound : it->second;
}

EntityVector::iterator EntityVector::begin()
{
    return iterator(m_storage.cbegin());
}

EntityVector::iterator EntityVector::end()
{
    return iterator(m_storage.cend());
}

EntityVector::const_iterator EntityVector::begin() const
{
    return const_iterator(m_storage.cbegin());
}

EntityVector::const_iterator EntityVector::end() const
{
    return const_iterator(m_storage.cend());
}

} // namespace renderer
