#pragma once

#include "renderer/api/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace appleseed_test
{

// One message as a log target received it.
struct CapturedMessage
{
    foundation::LogMessage::Category m_category;
    std::string m_header;
    std::string m_message;
};

// A log target that records what it receives. Owned by the test (release() does nothing).
class CapturingTarget : public foundation::ILogTarget
{
public:
    void release() override {}

    void write(const foundation::LogMessage::Category category, const char*, const size_t,
               const char* header, const char* message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(CapturedMessage{category, header, message});
    }

    std::vector<CapturedMessage> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    // The message texts only.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const CapturedMessage& message : messages())
            result.push_back(message.m_message);
        return result;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedMessage> m_messages;
};

// Records the messages of the global logger while it lives.
class GlobalLogCapture
{
public:
    GlobalLogCapture() { renderer::global_logger().add_target(&m_target); }
    ~GlobalLogCapture() { renderer::global_logger().remove_target(&m_target); }

    GlobalLogCapture(const GlobalLogCapture&) = delete;
    GlobalLogCapture& operator=(const GlobalLogCapture&) = delete;

    std::vector<std::string> texts() const { return m_target.texts(); }
    std::vector<CapturedMessage> messages() const { return m_target.messages(); }

private:
    CapturingTarget m_target;
};

} // namespace appleseed_test
