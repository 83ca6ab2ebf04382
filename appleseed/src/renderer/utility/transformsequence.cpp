/*
 * Keeps time and transform pairs in the order their times were first set, unsorted, so an index
 * follows insertion, not time.
 */
#include "renderer/utility/transformsequence.h"

#include <stdexcept>

namespace renderer
{

bool TransformSequence::empty() const
{
    return m_keys.empty();
}

size_t TransformSequence::size() const
{
    return m_keys.size();
}

void TransformSequence::clear()
{
    m_keys.clear();
}

void TransformSequence::set_transform(const float time, const foundation::Transformd& transform)
{
    // Times match by exact float equality; setting 0.5 twice leaves one key, in its old place,
    // with the later transform.
    for (auto& key : m_keys)
    {
        if (key.first == time)
        {
            key.second = transform;
            return;
        }
    }
    m_keys.emplace_back(time, transform);
}

void TransformSequence::get_transform(const size_t index, float& time,
                                      foundation::Transformd& transform) const
{
    const auto& key = m_keys.at(index);
    time = key.first;
    transform = key.second;
}

} // namespace renderer
