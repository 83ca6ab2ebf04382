#include "VornAppleseed/VornLogTarget.h"

#include "Vorn/MessageHandler.h"

#include <iterator>

namespace
{

// Indexed by appleseed's category value. Fatal is an error to the toolkit: stopping the process
// is not a log target's decision.
const Vorn::MessageHandler::Level Levels[] = {
    Vorn::MessageHandler::Debug,   // Debug
    Vorn::MessageHandler::Info,    // Info
    Vorn::MessageHandler::Warning, // Warning
    Vorn::MessageHandler::Error,   // Error
    Vorn::MessageHandler::Error,   // Fatal
};
static_assert(std::size(Levels) == foundation::LogMessage::NumMessageCategories,
              "one level per appleseed category");

Vorn::MessageHandler::Level levelOf(const foundation::LogMessage::Category category)
{
    const auto index = static_cast<long long>(category);
    if (index < 0 || index >= static_cast<long long>(std::size(Levels)))
    {
        return Vorn::MessageHandler::Info;
    }
    return Levels[index];
}

} // namespace

VornAppleseed::VornLogTarget::VornLogTarget() = default;

VornAppleseed::VornLogTarget::~VornLogTarget() = default;

void VornAppleseed::VornLogTarget::release()
{
    delete this;
}

void VornAppleseed::VornLogTarget::write(const foundation::LogMessage::Category category,
                                         const char* /* file */, const size_t /* line */,
                                         const char* /* header */, const char* message)
{
    Vorn::msg(levelOf(category), "appleseed", message ? message : "");
}
