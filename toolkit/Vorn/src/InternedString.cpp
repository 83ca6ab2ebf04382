#include "Vorn/InternedString.h"

#include <array>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace Vorn
{

namespace
{

// The table is split into shards by hash, so that threads interning different strings rarely wait
// for one another. A set's elements never move, so the stored strings' addresses are stable.
struct Shard
{
    std::mutex mutex;
    std::unordered_set<std::string> strings;
};

constexpr size_t shardCount = 64;

std::array<Shard, shardCount>& shards()
{
    // Never destroyed: interned strings may be used by other statics while the process exits.
    static std::array<Shard, shardCount>* const table = new std::array<Shard, shardCount>;
    return *table;
}

const std::string* intern(const std::string& value)
{
    Shard& shard = shards()[std::hash<std::string>()(value) % shardCount];
    std::lock_guard<std::mutex> lock(shard.mutex);
    return &*shard.strings.insert(value).first;
}

const std::string* emptyString()
{
    static const std::string* const empty = intern(std::string());
    return empty;
}

} // namespace

InternedString::InternedString() : m_value(emptyString()) {}

InternedString::InternedString(const char* value) : m_value(value ? intern(value) : emptyString())
{
}

InternedString::InternedString(const std::string& value) : m_value(intern(value)) {}

const std::string& InternedString::string() const
{
    return *m_value;
}

const char* InternedString::c_str() const
{
    return m_value->c_str();
}

size_t InternedString::size() const
{
    return m_value->size();
}

InternedString::operator const std::string&() const
{
    return *m_value;
}

} // namespace Vorn

bool Vorn::operator<(const InternedString& a, const InternedString& b)
{
    return a.m_value != b.m_value && *a.m_value < *b.m_value;
}

std::ostream& Vorn::operator<<(std::ostream& stream, const InternedString& value)
{
    return stream << value.string();
}
