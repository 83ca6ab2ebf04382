#include "foundation/utility/containers/dictionary.h"

#include <string>
#include <utility>
#include <vector>

namespace foundation
{

ExceptionDictionaryKeyNotFound::ExceptionDictionaryKeyNotFound(const char* key)
    : Exception(("dictionary key not found: " + std::string(key)).c_str())
{
}

StringDictionary::StringDictionary(const StringDictionary& rhs)
    : m_strings(rhs.empty() ? nullptr : std::make_unique<Map>(*rhs.m_strings))
{
}

StringDictionary& StringDictionary::operator=(const StringDictionary& rhs)
{
    if (this != &rhs)
    {
        StringDictionary copy(rhs);
        m_strings.swap(copy.m_strings);
    }
    return *this;
}

StringDictionary::~StringDictionary() = default;

// The shared empty maps are never destroyed, so that dictionaries destroyed or read late in the
// process's exit still find them.
const StringDictionary::Map& StringDictionary::empty_map()
{
    static const Map* const empty = new Map();
    return *empty;
}

StringDictionary& StringDictionary::insert(const char* key, const char* value)
{
    if (!m_strings)
        m_strings = std::make_unique<Map>();
    (*m_strings)[key] = value;
    return *this;
}

const char* StringDictionary::get(const char* key) const
{
    const auto it = map().find(key);
    if (it == map().end())
        throw ExceptionDictionaryKeyNotFound(key);
    return it->second.c_str();
}

bool StringDictionary::exist(const char* key) const
{
    return map().count(key) != 0;
}

StringDictionary& StringDictionary::remove(const char* key)
{
    if (m_strings)
        m_strings->erase(key);
    return *this;
}

DictionaryDictionary::DictionaryDictionary() = default;

const DictionaryDictionary::Map& DictionaryDictionary::map() const
{
    static const Map* const empty = new Map();
    return m_dictionaries ? *m_dictionaries : *empty;
}

DictionaryDictionary::Map& DictionaryDictionary::writable_map()
{
    if (!m_dictionaries)
        m_dictionaries = std::make_unique<Map>();
    return *m_dictionaries;
}

// Nested children are copied, compared, merged and destroyed one level at a time from a list of
// pending work on the heap, never by recursion: the nesting depth is the caller's and may be
// anything.
DictionaryDictionary::DictionaryDictionary(const DictionaryDictionary& rhs)
{
    if (rhs.empty())
        return; // the usual case, without an allocation
    // The children still to fill in: a fresh copy (strings only so far) and its original.
    std::vector<std::pair<Map*, const Map*>> pending;
    pending.emplace_back(&writable_map(), &rhs.map());
    while (!pending.empty())
    {
        const auto [target, source] = pending.back();
        pending.pop_back();
        for (const auto& item : *source)
        {
            auto child = std::make_unique<Dictionary>();
            child->strings() = item.second->strings();
            DictionaryDictionary& grandchildren = child->dictionaries();
            target->emplace_hint(target->end(), item.first, std::move(child));
            const DictionaryDictionary& source_grandchildren = item.second->dictionaries();
            if (!source_grandchildren.empty())
                pending.emplace_back(&grandchildren.writable_map(), &source_grandchildren.map());
        }
    }
}

DictionaryDictionary& DictionaryDictionary::operator=(const DictionaryDictionary& rhs)
{
    if (this != &rhs)
    {
        DictionaryDictionary copy(rhs);
        m_dictionaries.swap(copy.m_dictionaries);
    }
    return *this;
}

DictionaryDictionary::~DictionaryDictionary()
{
    // Children with children of their own are moved out and taken apart here, one level at a
    // time, so that the destructors this runs meet leaves and emptied slots only.
    std::vector<std::unique_ptr<Dictionary>> pending;
    const auto detach_parents = [&pending](DictionaryDictionary& children)
    {
        if (!children.m_dictionaries)
            return;
        for (auto& item : *children.m_dictionaries)
        {
            if (item.second && !item.second->dictionaries().empty())
                pending.push_back(std::move(item.second));
        }
    };
    detach_parents(*this);
    while (!pending.empty())
    {
        const std::unique_ptr<Dictionary> child = std::move(pending.back());
        pending.pop_back();
        detach_parents(child->dictionaries());
    }
}

size_t DictionaryDictionary::size() const
{
    return map().size();
}

bool DictionaryDictionary::empty() const
{
    return map().empty();
}

void DictionaryDictionary::clear()
{
    m_dictionaries.reset();
}

bool DictionaryDictionary::operator==(const DictionaryDictionary& rhs) const
{
    if (empty() && rhs.empty())
        return true; // the usual case, without an allocation
    // Child maps still to compare, pairwise.
    std::vector<std::pair<const Map*, const Map*>> pending;
    pending.emplace_back(&map(), &rhs.map());
    while (!pending.empty())
    {
        const auto [lhs_map, rhs_map] = pending.back();
        pending.pop_back();
        if (lhs_map->size() != rhs_map->size())
            return false;
        for (auto lhs_it = lhs_map->begin(), rhs_it = rhs_map->begin(); lhs_it != lhs_map->end();
             ++lhs_it, ++rhs_it)
        {
            const Dictionary& lhs_child = *lhs_it->second;
            const Dictionary& rhs_child = *rhs_it->second;
            if (lhs_it->first != rhs_it->first || lhs_child.strings() != rhs_child.strings())
                return false;
            const Map& lhs_grandchildren = lhs_child.dictionaries().map();
            const Map& rhs_grandchildren = rhs_child.dictionaries().map();
            if (!lhs_grandchildren.empty() || !rhs_grandchildren.empty())
                pending.emplace_back(&lhs_grandchildren, &rhs_grandchildren);
        }
    }
    return true;
}

bool DictionaryDictionary::operator!=(const DictionaryDictionary& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary& DictionaryDictionary::insert(const char* key, const Dictionary& value)
{
    auto child = std::make_unique<Dictionary>(value);
    writable_map()[key] = std::move(child);
    return *this;
}

Dictionary& DictionaryDictionary::get(const char* key)
{
    const auto it = map().find(key);
    if (it == map().end())
        throw ExceptionDictionaryKeyNotFound(key);
    return *it->second;
}

const Dictionary& DictionaryDictionary::get(const char* key) const
{
    return const_cast<DictionaryDictionary*>(this)->get(key);
}

bool DictionaryDictionary::exist(const char* key) const
{
    return map().count(key) != 0;
}

DictionaryDictionary& DictionaryDictionary::remove(const char* key)
{
    if (m_dictionaries)
        m_dictionaries->erase(key);
    return *this;
}

DictionaryDictionary::const_iterator DictionaryDictionary::begin() const
{
    return const_iterator(map().begin());
}

DictionaryDictionary::const_iterator DictionaryDictionary::end() const
{
    return const_iterator(map().end());
}

Dictionary& Dictionary::merge(const Dictionary& rhs)
{
    DictionaryDictionary::merge(*this, rhs);
    return *this;
}

void DictionaryDictionary::merge(Dictionary& target, const Dictionary& source)
{
    // One entry per child being merged, holding the next of its source's children to visit: the
    // same order as merging each child in full before moving on to the next.
    struct Merge
    {
        Dictionary* m_target;
        Map::const_iterator m_next;
        Map::const_iterator m_end;
    };
    std::vector<Merge> pending;
    if (source.dictionaries().empty())
    {
        for (const auto& item : source.strings())
            target.strings().insert(item.key(), item.value());
        return; // the usual case, without an allocation
    }
    const auto begin = [&pending](Dictionary& to, const Dictionary& from)
    {
        for (const auto& item : from.strings())
            to.strings().insert(item.key(), item.value());
        const Map& children = from.dictionaries().map();
        pending.push_back(Merge{&to, children.begin(), children.end()});
    };
    begin(target, source);
    while (!pending.empty())
    {
        Merge& merge = pending.back();
        if (merge.m_next == merge.m_end)
        {
            pending.pop_back();
            continue;
        }
        const auto& item = *merge.m_next++;
        DictionaryDictionary& children = merge.m_target->dictionaries();
        const auto existing = children.map().find(item.first);
        if (existing != children.map().end())
            begin(*existing->second, *item.second); // may move `merge`: not used after this
        else
            children.insert(item.first.c_str(), *item.second);
    }
}

} // namespace foundation
