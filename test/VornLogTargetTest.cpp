#include "VornAppleseed/VornLogTarget.h"

#include "TestUtils.h"

#include "Vorn/CapturingMessageHandler.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::LogMessage;
using Vorn::MessageHandler;

namespace
{

// A log target and a capturing toolkit handler installed for the test's lifetime.
class VornLogTargetTest : public testing::Test
{
protected:
    std::vector<Vorn::CapturingMessageHandler::Message> messages() const
    {
        return m_captured.handler->messages();
    }

    TestUtils::CapturedMessages m_captured;
    foundation::auto_release_ptr<VornAppleseed::VornLogTarget> m_target{
        new VornAppleseed::VornLogTarget()};
};

} // namespace

TEST_F(VornLogTargetTest, CategoriesBecomeToolkitLevels)
{
    struct Case
    {
        const char* m_name;
        int m_category;
        MessageHandler::Level m_level;
    };
    // The enum's range holds 0 to 7, so 5 to 7 are the values outside it that a category can
    // carry without undefined behaviour.
    const Case cases[] = {
        {"debug", LogMessage::Debug, MessageHandler::Debug},
        {"info", LogMessage::Info, MessageHandler::Info},
        {"warning", LogMessage::Warning, MessageHandler::Warning},
        {"error", LogMessage::Error, MessageHandler::Error},
        {"fatal", LogMessage::Fatal, MessageHandler::Error},
        {"category count", LogMessage::NumMessageCategories, MessageHandler::Info},
        {"six", 6, MessageHandler::Info},
        {"seven", 7, MessageHandler::Info},
    };
    for (const Case& c : cases)
    {
        m_captured.handler->clear();
        m_target->write(static_cast<LogMessage::Category>(c.m_category), "file.cpp", 42,
                        "<header> ", c.m_name);
        const auto received = messages();
        ASSERT_EQ(received.size(), 1u) << c.m_name;
        EXPECT_EQ(received[0].level, c.m_level) << c.m_name;
        EXPECT_EQ(received[0].context, "appleseed") << c.m_name;
        EXPECT_EQ(received[0].message, c.m_name) << c.m_name;
    }
}

TEST_F(VornLogTargetTest, MessagesPassWhole)
{
    struct Case
    {
        const char* m_name;
        const char* m_message;
        const char* m_expected;
    };
    const Case cases[] = {
        {"several lines", "first line\nsecond line\n\nfourth line", nullptr},
        {"blanks and a trailing break", "  indented\tand tabbed  \n", nullptr},
        {"percent signs", "100% done %s %d", nullptr},
        {"empty", "", nullptr},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        m_captured.handler->clear();
        m_target->write(LogMessage::Warning, "file.cpp", 1, "header | ", c.m_message);
        const auto received = messages();
        ASSERT_EQ(received.size(), 1u) << c.m_name;
        EXPECT_EQ(received[0].message, c.m_expected ? c.m_expected : c.m_message) << c.m_name;
    }
}

TEST_F(VornLogTargetTest, GlobalLoggerMessagesArriveWithoutHeaderFileOrLine)
{
    // The default format puts a date, a thread and the category in the header.
    renderer::global_logger().add_target(m_target.get());
    RENDERER_LOG_WARNING("texture \"%s\" missing,\nusing %d fallbacks", "wood.exr", 2);
    RENDERER_LOG_FATAL("out of memory");
    renderer::global_logger().remove_target(m_target.get());
    RENDERER_LOG_ERROR("after removal");

    const auto received = messages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].level, MessageHandler::Warning);
    EXPECT_EQ(received[0].context, "appleseed");
    EXPECT_EQ(received[0].message, "texture \"wood.exr\" missing,\nusing 2 fallbacks");
    EXPECT_EQ(received[1].level, MessageHandler::Error);
    EXPECT_EQ(received[1].message, "out of memory");
}
