#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/log/logmessage.h"
#include "main/dllsymbol.h"

#include <cstddef>

namespace foundation
{

// Receives the messages of a Logger.
class APPLESEED_DLLSYMBOL ILogTarget : public IUnknown
{
public:
    // header is the formatted part of the message format before "{message}"; message is the
    // formatted text. Called with the logger's lock held; that lock is re-entrant, so a target
    // may itself log through the same logger.
    virtual void write(const LogMessage::Category category, const char* file, const size_t line,
                       const char* header, const char* message) = 0;
};

} // namespace foundation
