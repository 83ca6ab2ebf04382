#ifndef VORNAPPLESEED_VORN_LOG_TARGET_H
#define VORNAPPLESEED_VORN_LOG_TARGET_H

#include "VornAppleseed/Export.h"

#include "renderer/api/log.h"

#include <cstddef>

// Forwards appleseed's log messages to the toolkit, so that renderer messages appear where the
// toolkit's own messages do.
//
// Principles: every message becomes exactly one Vorn::msg call with the context "appleseed", the
// message text whole (line breaks kept, nothing trimmed) and a level translated from the category:
// Debug 3, Info 2, Warning 1, Error and Fatal 0, any other value 2. appleseed's header, source
// file and line are dropped. The target keeps no state and takes no lock, so appleseed may call it
// from any thread; serialising the output is the toolkit handler's business. Create it with new,
// register it with a logger (which never releases it), remove it before disposing of it through
// release(). Null pointers from appleseed are no error: the file and header are not read, and a
// null message is forwarded as an empty one (a log target refuses nothing).

namespace VornAppleseed
{

// The log target described above.
class VORNAPPLESEED_API VornLogTarget : public foundation::ILogTarget
{
public:
    VornLogTarget();

    // Destroys the target. The caller must have removed it from every logger first.
    void release() override;

    // A null message is forwarded as an empty one. Never throws on its own account and never stops
    // the process, not even for Fatal; whatever the current toolkit handler throws passes through.
    void write(const foundation::LogMessage::Category category, const char* file, const size_t line,
               const char* header, const char* message) override;

protected:
    ~VornLogTarget() override;
};

} // namespace VornAppleseed

#endif // VORNAPPLESEED_VORN_LOG_TARGET_H
