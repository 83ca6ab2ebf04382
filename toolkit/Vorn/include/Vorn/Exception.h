#ifndef VORN_EXCEPTION_H
#define VORN_EXCEPTION_H

#include <boost/format/format_fwd.hpp>

#include <exception>
#include <string>

namespace Vorn
{

// The toolkit's error: what() is the message alone, with nothing added.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message);
    // The formatted text; throws boost::io::format_error when arguments are missing.
    explicit Exception(const boost::format& message);

    const char* what() const noexcept override;

private:
    std::string m_message;
};

// Thrown by Canceller::check when the work was cancelled; its message is "Cancelled".
class Cancelled : public Exception
{
public:
    Cancelled();
};

} // namespace Vorn

#endif // VORN_EXCEPTION_H
