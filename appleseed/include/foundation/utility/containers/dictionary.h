#pragma once

#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/string.h"
#include "main/dllsymbol.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace foundation
{

// Principles: dictionaries map keys to text (StringDictionary) or to child dictionaries
// (DictionaryDictionary); Dictionary holds one of each. Children nest to any depth: copying,
// comparing, merging and destroying work level by level without recursion. Inserting under an
// existing key replaces its value. Iteration is const only and visits the keys in sorted order; an
// iterator is its own item, with key() and value(). Looking up an absent key throws
// ExceptionDictionaryKeyNotFound; a typed get() of text that is not a value of the type throws
// ExceptionStringConversionError. An empty dictionary allocates nothing and takes a pointer's
// room: most entities hold no parameters, and a shader group holds hundreds of thousands of them.

class Dictionary;

namespace dictionary_detail
{

// The iteration shared by both dictionaries: Derived adds value().
template <typename Derived, typename MapIterator>
class iterator_base
{
public:
    iterator_base() = default;
    explicit iterator_base(const MapIterator it) : m_it(it) {}

    const char* key() const { return m_it->first.c_str(); }

    const Derived& operator*() const { return static_cast<const Derived&>(*this); }
    const Derived* operator->() const { return static_cast<const Derived*>(this); }

    Derived& operator++()
    {
        ++m_it;
        return static_cast<Derived&>(*this);
    }
    Derived& operator--()
    {
        --m_it;
        return static_cast<Derived&>(*this);
    }
    bool operator==(const iterator_base& rhs) const { return m_it == rhs.m_it; }
    bool operator!=(const iterator_base& rhs) const { return m_it != rhs.m_it; }

protected:
    MapIterator m_it;
};

} // namespace dictionary_detail

// Thrown when a key is not in a dictionary.
class APPLESEED_DLLSYMBOL ExceptionDictionaryKeyNotFound : public Exception
{
public:
    explicit ExceptionDictionaryKeyNotFound(const char* key);
};

class APPLESEED_DLLSYMBOL StringDictionary
{
    typedef std::map<std::string, std::string> Map;

public:
    class const_iterator
        : public dictionary_detail::iterator_base<const_iterator, Map::const_iterator>
    {
    public:
        using iterator_base::iterator_base;

        const char* value() const { return m_it->second.c_str(); }

        // The value converted with from_string().
        template <typename T>
        T value() const
        {
            return from_string<T>(m_it->second);
        }
    };

    StringDictionary() = default;
    StringDictionary(const StringDictionary& rhs);
    StringDictionary(StringDictionary&& rhs) noexcept = default;
    StringDictionary& operator=(const StringDictionary& rhs);
    StringDictionary& operator=(StringDictionary&& rhs) noexcept = default;
    ~StringDictionary();

    size_t size() const { return map().size(); }
    bool empty() const { return map().empty(); }
    void clear() { m_strings.reset(); }

    bool operator==(const StringDictionary& rhs) const { return map() == rhs.map(); }
    bool operator!=(const StringDictionary& rhs) const { return map() != rhs.map(); }

    // Stores value under key, replacing any previous value.
    StringDictionary& insert(const char* key, const char* value);

    // Stores to_string(value) under key (a std::string as is).
    template <typename T>
    StringDictionary& insert(const char* key, const T& value)
    {
        if constexpr (std::is_same_v<T, std::string>)
            return insert(key, value.c_str());
        else
            return insert(key, to_string(value).c_str());
    }

    // Throws ExceptionDictionaryKeyNotFound when key is absent. The pointer stays valid until the
    // value is replaced or removed.
    const char* get(const char* key) const;

    template <typename T>
    T get(const char* key) const
    {
        return from_string<T>(get(key));
    }

    bool exist(const char* key) const;

    // Removes key if present.
    StringDictionary& remove(const char* key);

    const_iterator begin() const { return const_iterator(map().begin()); }
    const_iterator end() const { return const_iterator(map().end()); }

private:
    // The entries; one empty map shared by every empty dictionary.
    const Map& map() const { return m_strings ? *m_strings : empty_map(); }
    static const Map& empty_map();

    std::unique_ptr<Map> m_strings; // null while empty
};

class APPLESEED_DLLSYMBOL DictionaryDictionary
{
    // Children are held by pointer because Dictionary is not complete here.
    typedef std::map<std::string, std::unique_ptr<Dictionary>> Map;

public:
    class const_iterator
        : public dictionary_detail::iterator_base<const_iterator, Map::const_iterator>
    {
    public:
        using iterator_base::iterator_base;

        const Dictionary& value() const { return *m_it->second; }
    };

    DictionaryDictionary();
    DictionaryDictionary(const DictionaryDictionary& rhs);
    DictionaryDictionary& operator=(const DictionaryDictionary& rhs);
    ~DictionaryDictionary();

    size_t size() const;
    bool empty() const;
    void clear();

    // Equal when both hold the same keys with equal children.
    bool operator==(const DictionaryDictionary& rhs) const;
    bool operator!=(const DictionaryDictionary& rhs) const;

    // Stores a copy of value under key, replacing any previous child.
    DictionaryDictionary& insert(const char* key, const Dictionary& value);

    // Throw ExceptionDictionaryKeyNotFound when key is absent.
    Dictionary& get(const char* key);
    const Dictionary& get(const char* key) const;

    bool exist(const char* key) const;

    // Removes key if present.
    DictionaryDictionary& remove(const char* key);

    const_iterator begin() const;
    const_iterator end() const;

private:
    friend class Dictionary;

    // Dictionary::merge(), without recursion.
    static void merge(Dictionary& target, const Dictionary& source);

    // The children; one empty map shared by every dictionary without children.
    const Map& map() const;
    Map& writable_map();

    std::unique_ptr<Map> m_dictionaries; // null while empty
};

class APPLESEED_DLLSYMBOL Dictionary
{
public:
    // Number of strings plus number of children.
    size_t size() const { return m_strings.size() + m_dictionaries.size(); }
    bool empty() const { return m_strings.empty() && m_dictionaries.empty(); }
    void clear()
    {
        m_strings.clear();
        m_dictionaries.clear();
    }

    bool operator==(const Dictionary& rhs) const
    {
        return m_strings == rhs.m_strings && m_dictionaries == rhs.m_dictionaries;
    }
    bool operator!=(const Dictionary& rhs) const { return !(*this == rhs); }

    Dictionary& insert(const char* key, const char* value)
    {
        m_strings.insert(key, value);
        return *this;
    }

    // A dictionary (or a class derived from one) is inserted as a child; anything else as text.
    template <typename T>
    Dictionary& insert(const char* key, const T& value)
    {
        if constexpr (std::is_base_of_v<Dictionary, T>)
            m_dictionaries.insert(key, value);
        else
            m_strings.insert(key, value);
        return *this;
    }

    // The text under key; throws ExceptionDictionaryKeyNotFound when absent.
    const char* get(const char* key) const { return m_strings.get(key); }

    template <typename T>
    T get(const char* key) const
    {
        return m_strings.get<T>(key);
    }

    StringDictionary& strings() { return m_strings; }
    const StringDictionary& strings() const { return m_strings; }
    DictionaryDictionary& dictionaries() { return m_dictionaries; }
    const DictionaryDictionary& dictionaries() const { return m_dictionaries; }

    // Copies every string of rhs (replacing existing ones) and merges its children recursively.
    Dictionary& merge(const Dictionary& rhs);

private:
    StringDictionary m_strings;
    DictionaryDictionary m_dictionaries;
};

// An array of dictionaries, such as the input metadata of an entity model: one dictionary per
// input.
APPLESEED_DECLARE_APIARRAY(DictionaryArray, Dictionary);

} // namespace foundation
