#pragma once

#include "main/dllsymbol.h"

#include <exception>
#include <string>

namespace foundation
{

// Base of the exceptions thrown by the foundation library; what() gives the message.
class APPLESEED_DLLSYMBOL Exception : public std::exception
{
public:
    Exception() = default;
    explicit Exception(const char* what);

    const char* what() const noexcept override;

private:
    std::string m_what;
};

} // namespace foundation
