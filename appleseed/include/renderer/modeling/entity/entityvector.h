#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace renderer
{

class Entity;

// Principles: an EntityVector owns its entities (inserting transfers ownership; clear() and the
// destructor release them) and keeps them in insertion order. Lookups by name and by unique id
// find entities by the name they had when inserted: renaming an entity after it was inserted does
// not move it. When two entities share a name, get_by_name() finds the first inserted. Absent
// entities give null (or ~size_t(0) for get_index()). Indices are not checked.
// Insertion costs amortised constant time and lookups constant time, also for containers of
// hundreds of thousands of entities: lookups go through hash indices, flat open-addressing tables
// without a node per entity. A container of more than a few entities (below that a scan is
// cheaper) builds them at its first lookup and keeps them up to date from then on, so that a
// container that is only filled and walked, as most are, never pays for them. Lookups may run on
// many threads at once, the first included. If an insertion throws, the container is as it was;
// lookups never throw (without memory for the indices they scan).

namespace entity_vector_detail
{

// Iterates over stored entity pointers, yielding references to E.
template <typename E, typename Base>
class iterator
{
public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef E value_type;
    typedef std::ptrdiff_t difference_type;
    typedef E* pointer;
    typedef E& reference;

    iterator() = default;
    explicit iterator(const Base it) : m_it(it) {}

    // The underlying position in the container's storage.
    Base base() const { return m_it; }

    E& operator*() const { return static_cast<E&>(**m_it); }
    E* operator->() const { return static_cast<E*>(*m_it); }

    iterator& operator++()
    {
        ++m_it;
        return *this;
    }
    iterator operator++(int)
    {
        iterator previous(*this);
        ++m_it;
        return previous;
    }
    iterator& operator--()
    {
        --m_it;
        return *this;
    }
    iterator operator--(int)
    {
        iterator previous(*this);
        --m_it;
        return previous;
    }
    bool operator==(const iterator& rhs) const { return m_it == rhs.m_it; }
    bool operator!=(const iterator& rhs) const { return m_it != rhs.m_it; }

private:
    Base m_it;
};

} // namespace entity_vector_detail

class APPLESEED_DLLSYMBOL EntityVector : public foundation::NonCopyable
{
    typedef std::vector<Entity*> Storage;

public:
    typedef entity_vector_detail::iterator<Entity, Storage::const_iterator> iterator;
    typedef entity_vector_detail::iterator<const Entity, Storage::const_iterator> const_iterator;

    // Inserted entities get `parent` (which may be null) as their parent.
    explicit EntityVector(Entity* parent = nullptr);

    // Releases every entity.
    ~EntityVector();

    // Releases every entity.
    void clear();

    size_t size() const;
    bool empty() const;

    // Takes ownership of entity, sets its parent to this container's parent and returns its
    // index. A null entity is ignored and gives ~size_t(0).
    size_t insert(foundation::auto_release_ptr<Entity> entity);

    // Precondition: index < size().
    Entity* get_by_index(const size_t index) const;
    Entity* get_by_uid(const foundation::UniqueID id) const;
    Entity* get_by_name(const char* name) const;

    // The index of the entity named name, or ~size_t(0).
    size_t get_index(const char* name) const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

private:
    // The lookup indices and what builds them: allocated when the container grows past the size
    // that a scan serves (only insertion does that, and it never runs with lookups), built at the
    // first lookup after that.
    struct Impl;

    Entity* m_parent;
    Storage m_storage;
    // Each entity's name when it was inserted, followed by a NUL, in insertion order: one buffer
    // rather than a string per entity.
    std::string m_name_text;
    Impl* m_impl; // null while the container is small
};

// An EntityVector whose entities are all of type T.
template <typename T>
class TypedEntityVector : public EntityVector
{
public:
    typedef T value_type;
    typedef entity_vector_detail::iterator<T, std::vector<Entity*>::const_iterator> iterator;
    typedef entity_vector_detail::iterator<const T, std::vector<Entity*>::const_iterator>
        const_iterator;

    explicit TypedEntityVector(Entity* parent = nullptr) : EntityVector(parent) {}

    size_t insert(foundation::auto_release_ptr<T> entity)
    {
        return EntityVector::insert(foundation::auto_release_ptr<Entity>(entity.release()));
    }

    T* get_by_index(const size_t index) const
    {
        return static_cast<T*>(EntityVector::get_by_index(index));
    }
    T* get_by_uid(const foundation::UniqueID id) const
    {
        return static_cast<T*>(EntityVector::get_by_uid(id));
    }
    T* get_by_name(const char* name) const
    {
        return static_cast<T*>(EntityVector::get_by_name(name));
    }

    iterator begin() { return iterator(EntityVector::begin().base()); }
    iterator end() { return iterator(EntityVector::end().base()); }
    const_iterator begin() const { return const_iterator(EntityVector::begin().base()); }
    const_iterator end() const { return const_iterator(EntityVector::end().base()); }
};

} // namespace renderer
