#ifndef VORN_CAPTURINGMESSAGEHANDLER_H
#define VORN_CAPTURINGMESSAGEHANDLER_H

#include "Vorn/MessageHandler.h"

#include <mutex>
#include <string>
#include <vector>

namespace Vorn
{

// Keeps every message it receives, in order of arrival, for tests to inspect. Thread safe.
class CapturingMessageHandler : public MessageHandler
{
public:
    struct Message
    {
        Level level;
        std::string context;
        std::string message;
    };

    CapturingMessageHandler();

    void handle(Level level, const std::string& context, const std::string& message) override;

    // A copy of the messages received so far.
    std::vector<Message> messages() const;
    void clear();

protected:
    ~CapturingMessageHandler() override;

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

VORN_DECLARE_PTR(CapturingMessageHandler)

} // namespace Vorn

#endif // VORN_CAPTURINGMESSAGEHANDLER_H
