#pragma once

#include "foundation/math/transform.h"
#include "main/dllsymbol.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace renderer
{

// Transforms keyed by time, in insertion order.
class APPLESEED_DLLSYMBOL TransformSequence
{
public:
    TransformSequence() = default;
    TransformSequence(const TransformSequence& rhs) = default;
    TransformSequence& operator=(const TransformSequence& rhs) = default;

    bool empty() const;
    size_t size() const;
    void clear();

    // Replaces the transform of the key whose time equals `time` exactly, else appends a key.
    void set_transform(const float time, const foundation::Transformd& transform);

    // Reads key `index`; throws std::out_of_range when index >= size().
    void get_transform(const size_t index, float& time, foundation::Transformd& transform) const;

private:
    std::vector<std::pair<float, foundation::Transformd>> m_keys;
};

} // namespace renderer
