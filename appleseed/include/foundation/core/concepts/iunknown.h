#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "main/dllsymbol.h"

namespace foundation
{

// Base of the objects that are handed across the library boundary. release() destroys the object
// with the allocator that made it; it is not reference counting. The destructor is protected so
// that such objects are never deleted directly.
class APPLESEED_DLLSYMBOL IUnknown : public NonCopyable
{
public:
    // Destroys this instance (or, for shared objects, gives up the caller's use of it).
    virtual void release() = 0;

protected:
    virtual ~IUnknown() = default;
};

} // namespace foundation
