/*
 * Holds an error's text, formatted at construction; what() points into it, so the pointer must not
 * outlive the exception.
 */
#include "Vorn/Exception.h"

#include <boost/format.hpp>

#include <utility>

namespace Vorn
{

Exception::Exception(std::string message) : m_message(std::move(message)) {}

Exception::Exception(const boost::format& message) : m_message(message.str()) {}

const char* Exception::what() const noexcept
{
    return m_message.c_str();
}

Cancelled::Cancelled() : Exception("Cancelled") {}

} // namespace Vorn
