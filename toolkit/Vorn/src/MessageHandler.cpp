#include "Vorn/MessageHandler.h"

#include <boost/format.hpp>

#include <iostream>
#include <mutex>
#include <utility>

namespace Vorn
{

namespace
{

// Stands in for a null handler given to a Scope, so that msg() never tests for null.
class NullMessageHandler : public MessageHandler
{
public:
    void handle(Level, const std::string&, const std::string&) override {}
};

// The current handler. Never destroyed, so that messages sent while the process exits (from
// other statics' destructors) still find a handler.
struct CurrentHandler
{
    std::mutex mutex;
    MessageHandlerPtr handler;
};

CurrentHandler& currentHandlerState()
{
    static CurrentHandler* const state = new CurrentHandler{{}, MessageHandler::defaultHandler()};
    return *state;
}

MessageHandlerPtr exchangeCurrentHandler(MessageHandlerPtr handler)
{
    CurrentHandler& state = currentHandlerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.handler, handler);
    return handler;
}

} // namespace

MessageHandler::MessageHandler() = default;

MessageHandler::~MessageHandler() = default;

const char* MessageHandler::levelAsString(Level level)
{
    switch (level)
    {
    case Error:
        return "ERROR";
    case Warning:
        return "WARNING";
    case Info:
        return "INFO";
    case Debug:
        return "DEBUG";
    case Invalid:
        break;
    }
    return "INVALID";
}

MessageHandlerPtr MessageHandler::currentHandler()
{
    CurrentHandler& state = currentHandlerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.handler;
}

MessageHandlerPtr MessageHandler::defaultHandler()
{
    // Held by a never-destroyed pointer for the same reason as the current handler.
    static MessageHandlerPtr* const handler =
        new MessageHandlerPtr(new OStreamMessageHandler(std::cerr));
    return *handler;
}

MessageHandler::Scope::Scope(MessageHandlerPtr handler)
    : m_previous(exchangeCurrentHandler(handler ? std::move(handler) : new NullMessageHandler))
{
}

MessageHandler::Scope::~Scope()
{
    exchangeCurrentHandler(std::move(m_previous));
}

OStreamMessageHandler::OStreamMessageHandler(std::ostream& stream) : m_stream(stream) {}

OStreamMessageHandler::~OStreamMessageHandler() = default;

void OStreamMessageHandler::handle(Level level, const std::string& context,
                                   const std::string& message)
{
    // Built first and written in one piece, so that lines from different threads never mix.
    std::string line = levelAsString(level);
    line.append(" : ").append(context).append(" : ").append(message).append("\n");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stream << line << std::flush;
}

} // namespace Vorn

void Vorn::msg(MessageHandler::Level level, const std::string& context, const std::string& message)
{
    MessageHandler::currentHandler()->handle(level, context, message);
}

void Vorn::msg(MessageHandler::Level level, const std::string& context,
               const boost::format& message)
{
    msg(level, context, message.str());
}
