/*
 * Formats log messages and passes them to the registered targets. Logger::write() drops messages
 * below the verbosity level, expands the printf-style arguments, builds a header from the
 * category's format and hands header and message separately to each target. One mutex in Impl
 * guards the targets, formats and verbosity, and stays locked while the targets run, so messages
 * from different threads do not interleave.
 */
#include "foundation/utility/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace foundation
{

namespace
{

const char* const DefaultFormat = "{datetime-utc} <{thread}> {category} | {message}";

const std::array<const char*, LogMessage::NumMessageCategories> CategoryNames = {
    "debug", "info", "warning", "error", "fatal"};

// Guards the arrays indexed by category; NumMessageCategories itself is not a valid category.
bool is_valid(const LogMessage::Category category)
{
    return category >= LogMessage::Debug && category < LogMessage::NumMessageCategories;
}

// Replaces every occurrence of key in text.
void replace_all(std::string& text, const std::string& key, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains the key is not
    // expanded again and the loop ends.
    for (size_t pos = text.find(key); pos != std::string::npos;
         pos = text.find(key, pos + value.size()))
        text.replace(pos, key.size(), value);
}

std::string utc_date_time()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts of the time agree.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc;
    // Fills a local buffer, unlike gmtime(), whose result is shared between threads.
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &utc);
    std::snprintf(text + length, sizeof(text) - length, ".%03d", static_cast<int>(milliseconds));
    return text;
}

// Threads are numbered in the order in which they first write a message.
std::string thread_number()
{
    static std::atomic<unsigned> next(0);
    // Drawn once per thread, on its first call here, then reused for all its later messages.
    thread_local const unsigned number = next.fetch_add(1);
    char text[16];
    std::snprintf(text, sizeof(text), "%03u", number);
    return text;
}

std::string padded_category_name(const LogMessage::Category category)
{
    std::string name = LogMessage::get_category_name(category);
    // Pads to the length of "warning" so that the columns line up; longer names are not cut.
    name.resize(std::max<size_t>(name.size(), 7), ' ');
    return name;
}

std::string vformat(const char* format, va_list args)
{
    // The measuring pass consumes its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_list args_copy;
    va_copy(args_copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, args_copy);
    va_end(args_copy);
    // Zero means an empty message, a negative length a formatting error; both give an empty
    // string.
    if (length <= 0)
        return std::string();
    // One extra character for the terminator that vsnprintf() writes, trimmed off again below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

const char* LogMessage::get_category_name(const Category category)
{
    return is_valid(category) ? CategoryNames[category] : "unknown";
}

struct Logger::Impl
{
    // Re-entrant so that a target may log through the logger it is called by.
    std::recursive_mutex m_mutex;
    // Not owned: a target must be removed before it is destroyed.
    std::vector<ILogTarget*> m_targets;
    LogMessage::Category m_verbosity = LogMessage::Info;
    std::array<std::string, LogMessage::NumMessageCategories> m_formats;

    std::string make_header(const LogMessage::Category category) const
    {
        const std::string& format = m_formats[is_valid(category) ? category : LogMessage::Info];
        // Only the text before the message placeholder is kept. Without a placeholder, find()
        // gives npos and the whole format becomes the header.
        std::string header = format.substr(0, format.find("{message}"));
        replace_all(header, "{datetime-utc}", utc_date_time());
        replace_all(header, "{thread}", thread_number());
        replace_all(header, "{category}", padded_category_name(category));
        return header;
    }
};

Logger::Logger() : impl(new Impl())
{
    reset_all_formats();
}

Logger::~Logger() = default;

void Logger::add_target(ILogTarget* target)
{
    if (!target)
        return;
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    impl->m_targets.push_back(target);
}

void Logger::remove_target(ILogTarget* target)
{
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    auto& targets = impl->m_targets;
    // Removes every entry for the target, even if it was added more than once.
    targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
}

void Logger::set_verbosity_level(const LogMessage::Category level)
{
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    impl->m_verbosity = level;
}

void Logger::set_format(const LogMessage::Category category, const std::string& format)
{
    if (!is_valid(category))
        return;
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    impl->m_formats[category] = format;
}

void Logger::set_all_formats(const std::string& format)
{
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    impl->m_formats.fill(format);
}

void Logger::reset_all_formats()
{
    set_all_formats(DefaultFormat);
}

void Logger::write(const LogMessage::Category category, const char* file, const size_t line,
                   const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(impl->m_mutex);
    // Tested before any formatting, so a dropped message costs little and does not give its thread
    // a number.
    if (category < impl->m_verbosity || impl->m_targets.empty())
        return;

    va_list args;
    va_start(args, format);
    const std::string message = vformat(format, args);
    va_end(args);
    const std::string header = impl->make_header(category);

    // A copy, so that a target may add or remove targets while it is called.
    const std::vector<ILogTarget*> targets = impl->m_targets;
    // Targets added during this loop miss the current message, while removed ones still receive it
    // and must stay alive until it ends.
    for (ILogTarget* target : targets)
        target->write(category, file, line, header.c_str(), message.c_str());
}

} // namespace foundation
