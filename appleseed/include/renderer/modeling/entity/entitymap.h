#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entityvector.h"

#include <cstddef>
#include <vector>

namespace renderer
{

class Entity;

// Principles: an EntityMap owns its entities (inserting transfers ownership; remove(), clear()
// and the destructor release them), finds them by unique id and by name, and visits them in the
// order in which they were inserted. A lookup by name finds the entity of that name now (the
// first inserted when several share it); absent entities give null. Assemblies, assembly
// instances and configurations live in entity maps: few entities each, which lookups scan.
class APPLESEED_DLLSYMBOL EntityMap : public foundation::NonCopyable
{
    typedef std::vector<Entity*> Storage;

public:
    typedef entity_vector_detail::iterator<Entity, Storage::const_iterator> iterator;
    typedef entity_vector_detail::iterator<const Entity, Storage::const_iterator> const_iterator;

    // Inserted entities get `parent` (which may be null) as their parent.
    explicit EntityMap(Entity* parent = nullptr);

    // Releases every entity.
    ~EntityMap();

    // Releases every entity.
    void clear();

    size_t size() const;
    bool empty() const;

    // Takes ownership of entity and sets its parent to this map's parent. A null entity is
    // ignored.
    void insert(foundation::auto_release_ptr<Entity> entity);

    // Releases the entity of id `id`, if the map holds one.
    void remove(const foundation::UniqueID id);

    Entity* get_by_uid(const foundation::UniqueID id) const;
    Entity* get_by_name(const char* name) const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

private:
    Entity* m_parent;
    Storage m_storage;
};

// An EntityMap whose entities are all of type T.
template <typename T>
class TypedEntityMap : public EntityMap
{
public:
    typedef T value_type;
    typedef entity_vector_detail::iterator<T, std::vector<Entity*>::const_iterator> iterator;
    typedef entity_vector_detail::iterator<const T, std::vector<Entity*>::const_iterator>
        const_iterator;

    explicit TypedEntityMap(Entity* parent = nullptr) : EntityMap(parent) {}

    void insert(foundation::auto_release_ptr<T> entity)
    {
        EntityMap::insert(foundation::auto_release_ptr<Entity>(entity.release()));
    }

    T* get_by_uid(const foundation::UniqueID id) const
    {
        return static_cast<T*>(EntityMap::get_by_uid(id));
    }
    T* get_by_name(const char* name) const { return static_cast<T*>(EntityMap::get_by_name(name)); }

    iterator begin() { return iterator(EntityMap::begin().base()); }
    iterator end() { return iterator(EntityMap::end().base()); }
    const_iterator begin() const { return const_iterator(EntityMap::begin().base()); }
    const_iterator end() const { return const_iterator(EntityMap::end().base()); }
};

} // namespace renderer
