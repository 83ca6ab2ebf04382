/*
 * Keeps messages in memory in order of arrival; one mutex guards the list, so threads may send,
 * read and clear at the same time.
 */
#include "Vorn/CapturingMessageHandler.h"

namespace Vorn
{

CapturingMessageHandler::CapturingMessageHandler() = default;

CapturingMessageHandler::~CapturingMessageHandler() = default;

void CapturingMessageHandler::handle(Level level, const std::string& context,
                                     const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back({level, context, message});
}

std::vector<CapturingMessageHandler::Message> CapturingMessageHandler::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied while the lock is held, so later messages never alter the caller's list.
    return m_messages;
}

void CapturingMessageHandler::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

} // namespace Vorn
