#pragma once

namespace foundation
{

// Base of every class whose instances have an identity: copying is refused at compile time.
class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace foundation
