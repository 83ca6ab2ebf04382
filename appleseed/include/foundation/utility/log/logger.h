#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/log/logmessage.h"
#include "main/dllsymbol.h"

#include <cstddef>
#include <memory>
#include <string>

namespace foundation
{

class ILogTarget;

// Principles: a Logger formats messages printf-style and hands each one to every registered
// target, in registration order, under one lock (thread-safe; a message reaches all targets before
// the next one starts). The logger never owns or releases its targets and never stops the
// process, not even for Fatal messages.
//
// A message's header comes from its category's format: the text before "{message}" (the whole
// format if it has none; text after "{message}" is not used), with "{datetime-utc}" replaced by
// the UTC time as "YYYY-MM-DD HH:MM:SS.mmm", "{thread}" by a three-digit number that the logger
// gives each writing thread in order of first use, and "{category}" by the category name padded
// to seven characters. The default format of every category is
// "{datetime-utc} <{thread}> {category} | {message}".
class APPLESEED_DLLSYMBOL Logger : public NonCopyable
{
public:
    Logger();
    ~Logger();

    // Adding a target twice makes it receive every message twice; null is ignored.
    void add_target(ILogTarget* target);

    // Removes every registration of target; unknown targets are ignored.
    void remove_target(ILogTarget* target);

    // Messages of a lower category are dropped. Default: Info (Debug messages are dropped).
    void set_verbosity_level(const LogMessage::Category level);

    void set_format(const LogMessage::Category category, const std::string& format);
    void set_all_formats(const std::string& format);
    void reset_all_formats();

    // Formats the message with printf semantics and writes it to every target, unless the
    // category is below the verbosity level or no target is registered. Categories outside
    // Debug..Fatal are written with the name "unknown" and the Info format.
    void write(const LogMessage::Category category, const char* file, const size_t line,
               const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
        ;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace foundation
