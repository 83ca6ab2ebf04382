#include "renderer/modeling/entity/entityvector.h"

#include "renderer/modeling/entity/entity.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renderer
{

namespace
{

const size_t NotFound = ~size_t(0);

// Up to this many entities (a shader's parameters, say) lookups scan the names and ids in order,
// and no index is built: an index would cost more memory than the entities it finds.
const size_t ScanLimit = 8;

// The fewest slots of an index: the table of a container just past ScanLimit.
const size_t MinSlotCount = 4 * ScanLimit;

// Lookups that find the indices missing build them under this lock, so that lookups running at
// once build them once. A container takes it only until its first lookup is done.
std::mutex& index_mutex()
{
    static std::mutex mutex;
    return mutex;
}

foundation::UniqueID name_key(const char* name)
{
    return std::hash<std::string_view>()(std::string_view(name));
}

// Where the probe for `key` starts in a table of `mask` + 1 slots. Unique ids come from one
// counter, so they are mixed first to spread them over the table.
size_t first_slot(foundation::UniqueID key, const size_t mask)
{
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
    return size_t(key) & mask;
}

// A slot of an index: the key (a name's hash, or a unique id) and the position it maps to,
// NotFound for a free slot.
struct Slot
{
    foundation::UniqueID m_key;
    size_t m_index;
};

// Maps `key` to `index` in `slots` unless `is_same(slot)` finds it mapped already.
template <typename IsSame>
void place(std::vector<Slot>& slots, const foundation::UniqueID key, const size_t index,
           const IsSame& is_same)
{
    const size_t mask = slots.size() - 1;
    size_t slot = first_slot(key, mask);
    for (; slots[slot].m_index != NotFound; slot = (slot + 1) & mask)
    {
        if (slots[slot].m_key == key && is_same(slots[slot]))
            return;
    }
    slots[slot] = {key, index};
}

} // namespace

struct EntityVector::Impl
{
    std::vector<size_t> m_name_offsets; // where each name starts in m_name_text, once indexed
    std::vector<Slot> m_name_slots;     // keyed by the hash of the name
    std::vector<Slot> m_id_slots;       // keyed by the unique id
    std::atomic<bool> m_indexed{false}; // whether the indices hold every entity

    void clear()
    {
        m_name_offsets.clear();
        m_name_slots.clear();
        m_id_slots.clear();
        m_indexed.store(false, std::memory_order_relaxed);
    }

    // Indexes the entity at `index` by its name as inserted and by its unique id; of two equal
    // names the one placed first keeps the slot.
    static void place_in_indices(std::vector<Slot>& name_slots, std::vector<Slot>& id_slots,
                                 const std::vector<size_t>& name_offsets,
                                 const std::string& name_text, const Storage& storage,
                                 const size_t index)
    {
        const char* const name = name_text.data() + name_offsets[index];
        place(name_slots, name_key(name), index,
              [&](const Slot& slot)
              { return std::strcmp(name_text.data() + name_offsets[slot.m_index], name) == 0; });
        place(id_slots, storage[index]->get_uid(), index, [](const Slot&) { return true; });
    }

    // Builds both indices anew with `slot_count` slots (a power of two) each, from the entities
    // in insertion order, so that of two equal names the first inserted keeps the slot; finds
    // where the names start first if that is not known yet. Builds aside and swaps, so that a
    // failed allocation changes nothing.
    void rebuild(const size_t slot_count, const std::string& name_text, const Storage& storage)
    {
        std::vector<size_t> name_offsets;
        const bool offsets_known = m_name_offsets.size() == storage.size();
        if (!offsets_known)
        {
            name_offsets.reserve(storage.capacity());
            for (size_t offset = 0; offset != name_text.size();
                 offset += std::strlen(name_text.data() + offset) + 1)
                name_offsets.push_back(offset);
        }
        const std::vector<size_t>& offsets = offsets_known ? m_name_offsets : name_offsets;
        const Slot free_slot = {0, NotFound};
        std::vector<Slot> name_slots(slot_count, free_slot);
        std::vector<Slot> id_slots(slot_count, free_slot);
        for (size_t index = 0; index < storage.size(); ++index)
            place_in_indices(name_slots, id_slots, offsets, name_text, storage, index);
        if (!offsets_known)
            m_name_offsets.swap(name_offsets);
        m_name_slots.swap(name_slots);
        m_id_slots.swap(id_slots);
    }

    // Whether lookups go through the indices, building them first if need be.
    bool use(const std::string& name_text, const Storage& storage)
    {
        if (m_indexed.load(std::memory_order_acquire))
            return true;
        if (storage.size() <= ScanLimit)
            return false;
        const std::lock_guard<std::mutex> lock(index_mutex());
        if (!m_indexed.load(std::memory_order_relaxed))
        {
            // At most half full, as insertion keeps them.
            size_t slot_count = MinSlotCount;
            while (slot_count < 2 * storage.size())
                slot_count *= 2;
            try
            {
                rebuild(slot_count, name_text, storage);
            }
            catch (const std::bad_alloc&)
            {
                return false; // scan this time, try again next time
            }
            m_indexed.store(true, std::memory_order_release);
        }
        return true;
    }
};

EntityVector::EntityVector(Entity* parent) : m_parent(parent), m_impl(nullptr) {}

EntityVector::~EntityVector()
{
    clear();
    delete m_impl;
}

void EntityVector::clear()
{
    for (Entity* entity : m_storage)
        entity->release();
    m_storage.clear();
    m_name_text.clear();
    if (m_impl)
        m_impl->clear();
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

    // Everything that may throw comes first, so that a failed allocation leaves the container as
    // it was (the entity is then released by its owner). Storage and the name buffer grow
    // geometrically, and indices already built double when they would be more than half full:
    // insertion is amortised constant. Insertion is never concurrent with lookups, so the
    // indices are read plainly here.
    const size_t index = m_storage.size();
    const size_t capacity = index < 4 ? 4 : 2 * index;
    if (!m_impl && index >= ScanLimit)
        m_impl = new Impl();
    Impl* const impl = m_impl;
    const bool indexed = impl && impl->m_indexed.load(std::memory_order_relaxed);
    if (index == m_storage.capacity())
        m_storage.reserve(capacity);
    if (indexed && index == impl->m_name_offsets.capacity())
        impl->m_name_offsets.reserve(capacity);
    const char* const name = entity->get_name();
    const size_t name_size = std::strlen(name) + 1; // with its NUL
    const size_t name_offset = m_name_text.size();
    if (name_offset + name_size > m_name_text.capacity())
        m_name_text.reserve(std::max(name_offset + name_size, 2 * m_name_text.capacity()));
    if (indexed && 2 * (index + 1) > impl->m_name_slots.size())
    {
        // The new entity goes in below with the others already placed.
        impl->rebuild(2 * impl->m_name_slots.size(), m_name_text, m_storage);
    }

    m_name_text.append(name, name_size);
    m_storage.push_back(entity.release());
    m_storage.back()->set_parent(m_parent);

    if (indexed)
    {
        impl->m_name_offsets.push_back(name_offset);
        Impl::place_in_indices(impl->m_name_slots, impl->m_id_slots, impl->m_name_offsets,
                               m_name_text, m_storage, index);
    }
    return index;
}

Entity* EntityVector::get_by_index(const size_t index) const
{
    return m_storage[index];
}

Entity* EntityVector::get_by_uid(const foundation::UniqueID id) const
{
    if (!m_impl || !m_impl->use(m_name_text, m_storage))
    {
        for (Entity* entity : m_storage)
        {
            if (entity->get_uid() == id)
                return entity;
        }
        return nullptr;
    }
    const std::vector<Slot>& slots = m_impl->m_id_slots;
    const size_t mask = slots.size() - 1;
    for (size_t slot = first_slot(id, mask); slots[slot].m_index != NotFound;
         slot = (slot + 1) & mask)
    {
        if (slots[slot].m_key == id)
            return m_storage[slots[slot].m_index];
    }
    return nullptr;
}

Entity* EntityVector::get_by_name(const char* name) const
{
    const size_t index = get_index(name);
    return index == NotFound ? nullptr : m_storage[index];
}

size_t EntityVector::get_index(const char* name) const
{
    if (!m_impl || !m_impl->use(m_name_text, m_storage))
    {
        // The first of equal names, as the index gives.
        size_t index = 0;
        for (size_t offset = 0; offset != m_name_text.size(); ++index)
        {
            const char* const candidate = m_name_text.data() + offset;
            if (std::strcmp(candidate, name) == 0)
                return index;
            offset += std::strlen(candidate) + 1;
        }
        return NotFound;
    }
    const std::vector<Slot>& slots = m_impl->m_name_slots;
    const std::vector<size_t>& offsets = m_impl->m_name_offsets;
    const size_t mask = slots.size() - 1;
    const foundation::UniqueID key = name_key(name);
    for (size_t slot = first_slot(key, mask); slots[slot].m_index != NotFound;
         slot = (slot + 1) & mask)
    {
        const Slot& candidate = slots[slot];
        if (candidate.m_key == key &&
            std::strcmp(m_name_text.data() + offsets[candidate.m_index], name) == 0)
            return candidate.m_index;
    }
    return NotFound;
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
