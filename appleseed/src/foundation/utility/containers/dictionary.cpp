#include "foundation/utility/containers/dictionary.h"

#include <string>

namespace foundation
{

ExceptionDictionaryKeyNotFound::ExceptionDictionaryKeyNotFound(const char* key)
    : Exception(("dictionary key not found: " + std::string(key)).c_str())
{
}

StringDictionary& StringDictionary::insert(const char* key, const char* value)
{
    m_strings[key] = value;
    return *this;
}

const char* StringDictionary::get(const char* key) const
{
    const auto it = m_strings.find(key);
    if (it == m_strings.end())
        throw ExceptionDictionaryKeyNotFound(key);
    return it->second.c_str();
}

bool StringDictionary::exist(const char* key) const
{
    return m_strings.count(key) != 0;
}

StringDictionary& StringDictionary::remove(const char* key)
{
    m_strings.erase(key);
    return *this;
}

DictionaryDictionary::DictionaryDictionary() = default;

DictionaryDictionary::DictionaryDictionary(const DictionaryDictionary& rhs)
{
    for (const auto& item : rhs.m_dictionaries)
        m_dictionaries.emplace(item.first, std::make_unique<Dictionary>(*item.second));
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

DictionaryDictionary::~DictionaryDictionary() = default;

size_t DictionaryDictionary::size() const
{
    return m_dictionaries.size();
}

bool DictionaryDictionary::empty() const
{
    return m_dictionaries.empty();
}

void DictionaryDictionary::clear()
{
    m_dictionaries.clear();
}

bool DictionaryDictionary::operator==(const DictionaryDictionary& rhs) const
{
    if (m_dictionaries.size() != rhs.m_dictionaries.size())
        return false;
    for (auto lhs_it = m_dictionaries.begin(), rhs_it = rhs.m_dictionaries.begin();
         lhs_it != m_dictionaries.end(); ++lhs_it, ++rhs_it)
    {
        if (lhs_it->first != rhs_it->first || *lhs_it->second != *rhs_it->second)
            return false;
    }
    return true;
}

bool DictionaryDictionary::operator!=(const DictionaryDictionary& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary& DictionaryDictionary::insert(const char* key, const Dictionary& value)
{
    m_dictionaries[key] = std::make_unique<Dictionary>(value);
    return *this;
}

Dictionary& DictionaryDictionary::get(const char* key)
{
    const auto it = m_dictionaries.find(key);
    if (it == m_dictionaries.end())
        throw ExceptionDictionaryKeyNotFound(key);
    return *it->second;
}

const Dictionary& DictionaryDictionary::get(const char* key) const
{
    return const_cast<DictionaryDictionary*>(this)->get(key);
}

bool DictionaryDictionary::exist(const char* key) const
{
    return m_dictionaries.count(key) != 0;
}

DictionaryDictionary& DictionaryDictionary::remove(const char* key)
{
    m_dictionaries.erase(key);
    return *this;
}

DictionaryDictionary::const_iterator DictionaryDictionary::begin() const
{
    return const_iterator(m_dictionaries.begin());
}

DictionaryDictionary::const_iterator DictionaryDictionary::end() const
{
    return const_iterator(m_dictionaries.end());
}

Dictionary& Dictionary::merge(const Dictionary& rhs)
{
    for (const auto& item : rhs.strings())
        m_strings.insert(item.key(), item.value());
    for (const auto& item : rhs.dictionaries())
    {
        if (m_dictionaries.exist(item.key()))
            m_dictionaries.get(item.key()).merge(item.value());
        else
            m_dictionaries.insert(item.key(), item.value());
    }
    return *this;
}

} // namespace foundation
