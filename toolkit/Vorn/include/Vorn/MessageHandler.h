#ifndef VORN_MESSAGEHANDLER_H
#define VORN_MESSAGEHANDLER_H

#include "Vorn/RefCounted.h"

#include <boost/format/format_fwd.hpp>

#include <iosfwd>
#include <mutex>
#include <string>

// Messages of the toolkit and of its users.
//
// Principles: msg() hands every message to the one process-wide current handler; it may be called
// from any thread at once, so handlers must be thread safe. The current handler is the default
// one (each message as one line "LEVEL : context : message" on standard error, written whole)
// unless a MessageHandler::Scope installs another for its lifetime. Scopes nest and are meant to
// be opened and closed in order (last opened, first closed).

namespace Vorn
{

class MessageHandler;
VORN_DECLARE_PTR(MessageHandler)

class MessageHandler : public RefCounted
{
public:
    enum Level
    {
        Error = 0,
        Warning = 1,
        Info = 2,
        Debug = 3,
        Invalid = 4
    };

    // Receives one message; may be called from several threads at once.
    virtual void handle(Level level, const std::string& context, const std::string& message) = 0;

    // "ERROR", "WARNING", "INFO", "DEBUG"; "INVALID" for Invalid and any other value.
    static const char* levelAsString(Level level);

    // The handler that msg() uses now.
    static MessageHandlerPtr currentHandler();
    // The handler writing to standard error, in force when no scope is open.
    static MessageHandlerPtr defaultHandler();

    // Installs `handler` process-wide until destroyed, then reinstates the handler it replaced.
    // A null handler discards messages for the scope's lifetime.
    class Scope
    {
    public:
        explicit Scope(MessageHandlerPtr handler);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MessageHandlerPtr m_previous;
    };

protected:
    MessageHandler();
    ~MessageHandler() override;
};

// Writes each message to a stream as one line "LEVEL : context : message", whole, under a lock.
// The stream must outlive the handler.
class OStreamMessageHandler : public MessageHandler
{
public:
    explicit OStreamMessageHandler(std::ostream& stream);

    void handle(Level level, const std::string& context, const std::string& message) override;

protected:
    ~OStreamMessageHandler() override;

private:
    std::ostream& m_stream;
    std::mutex m_mutex;
};

VORN_DECLARE_PTR(OStreamMessageHandler)

// Passes a message to the current handler.
void msg(MessageHandler::Level level, const std::string& context, const std::string& message);
// The formatted text; throws boost::io::format_error when arguments are missing.
void msg(MessageHandler::Level level, const std::string& context, const boost::format& message);

} // namespace Vorn

#endif // VORN_MESSAGEHANDLER_H
