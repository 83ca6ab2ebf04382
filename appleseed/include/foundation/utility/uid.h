#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/platform/types.h"
#include "main/dllsymbol.h"

namespace foundation
{

typedef uint64 UniqueID;

// Returns a process-wide unique identifier; thread-safe. Identifiers are never reused.
APPLESEED_DLLSYMBOL UniqueID new_guid();

// Base of the objects that carry a unique identifier, drawn from new_guid() at construction.
class APPLESEED_DLLSYMBOL Identifiable : public NonCopyable
{
public:
    Identifiable();

    UniqueID get_uid() const;

private:
    const UniqueID m_uid;
};

} // namespace foundation
