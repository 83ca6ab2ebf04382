/*
 * Follows log messages from the logging macros to what a target receives: printf formatting,
 * headers, filtering by category, the list of targets and writes from several threads. The fixture
 * gives each test its own logger with one recording target attached. Header and text reach the
 * target separately, so tests about wording compare texts() and tests about formats read
 * messages(). The last tests turn to the global logger and the category names.
 */
#include "appleseed/LogCapture.h"

#include "renderer/api/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using appleseed_test::CapturedMessage;
using appleseed_test::CapturingTarget;
using foundation::Logger;
using foundation::LogMessage;

namespace
{

// A logger with one capturing target and a plain format.
class LoggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_logger.add_target(&m_target);
        m_logger.set_all_formats("[{category}] {message}");
    }

    Logger m_logger;
    CapturingTarget m_target;
};

} // namespace

TEST_F(LoggerTest, FormatsMessagesWithPrintfSemantics)
{
    // The percent sign inside the argument must come out as it is; formatting the finished text a
    // second time would misread it.
    LOG_INFO(m_logger, "rendering, %s done", "37.5%");
    // 0.125 lies exactly halfway between two results and is expected to round to the even digit,
    // 0.12. The bar marks the end of the field, where "ab" is padded on the left to five
    // characters.
    LOG_WARNING(m_logger, "%d of %u tiles, %.2f, %5s|", -3, 7u, 0.125, "ab");
    LOG_ERROR(m_logger, "no arguments %%");
    EXPECT_EQ(m_target.texts(),
              (std::vector<std::string>{"rendering, 37.5% done", "-3 of 7 tiles, 0.12,    ab|",
                                        "no arguments %"}));
}

TEST_F(LoggerTest, HeadersComeFromTheCategoryFormat)
{
    LOG_INFO(m_logger, "a");
    LOG_FATAL(m_logger, "b");
    // The format is split at {message}: the part before it becomes the header and the part after
    // it is dropped.
    m_logger.set_format(LogMessage::Warning, "{category}:{thread}: {message} (ignored)");
    LOG_WARNING(m_logger, "c");
    // Without a {message} field the whole format serves as the header, and the text still arrives
    // on its own.
    m_logger.set_all_formats("no message field");
    LOG_ERROR(m_logger, "d");

    const std::vector<CapturedMessage> messages = m_target.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].m_category, LogMessage::Info);
    // Names are padded to seven characters, the length of "warning", so that messages of different
    // categories line up.
    EXPECT_EQ(messages[0].m_header, "[info   ] ");
    EXPECT_EQ(messages[1].m_category, LogMessage::Fatal);
    EXPECT_EQ(messages[1].m_header, "[fatal  ] ");
    EXPECT_THAT(messages[2].m_header, testing::MatchesRegex("warning:[0-9]{3}: "));
    EXPECT_EQ(messages[3].m_header, "no message field");
    EXPECT_EQ(messages[3].m_message, "d");
}

TEST_F(LoggerTest, DefaultFormatHasDateThreadAndCategory)
{
    m_logger.reset_all_formats();
    LOG_WARNING(m_logger, "m");
    const std::vector<CapturedMessage> messages = m_target.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0].m_header,
                testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\."
                                      "[0-9]{3} <[0-9]{3}> warning \\| "));
}

TEST_F(LoggerTest, VerbosityDropsLowerCategories)
{
    // The starting level is Info, so debug messages get through only once the level is lowered.
    LOG_DEBUG(m_logger, "dropped by default");
    LOG_INFO(m_logger, "info");
    m_logger.set_verbosity_level(LogMessage::Debug);
    LOG_DEBUG(m_logger, "debug");
    m_logger.set_verbosity_level(LogMessage::Error);
    LOG_WARNING(m_logger, "dropped warning");
    LOG_ERROR(m_logger, "error");
    // A fatal message is only recorded; logging it doesn't end the process.
    LOG_FATAL(m_logger, "fatal, and the process goes on");
    EXPECT_EQ(m_target.texts(), (std::vector<std::string>{"info", "debug", "error",
                                                          "fatal, and the process goes on"}));
}

TEST_F(LoggerTest, TargetsAreAddedAndRemovedButNeverReleased)
{
    CapturingTarget second;
    m_logger.add_target(&second);
    // A null target is ignored, so the next message must reach the two real ones without trouble.
    m_logger.add_target(nullptr);
    LOG_INFO(m_logger, "both");
    m_logger.remove_target(&m_target);
    LOG_INFO(m_logger, "second only");
    m_logger.remove_target(&second);
    // Removing a target that is no longer attached does nothing, and a logger without targets
    // accepts messages and discards them.
    m_logger.remove_target(&second);
    LOG_INFO(m_logger, "nobody");

    EXPECT_EQ(m_target.texts(), (std::vector<std::string>{"both"}));
    EXPECT_EQ(second.texts(), (std::vector<std::string>{"both", "second only"}));
}

TEST_F(LoggerTest, MessagesFromManyThreadsAllArriveWhole)
{
    const int ThreadCount = 8;
    const int MessagesPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t)
    {
        threads.emplace_back(
            [this, t]
            {
                for (int i = 0; i < MessagesPerThread; ++i)
                    LOG_INFO(m_logger, "thread %d message %d", t, i);
            });
    }
    // Joining comes before the checks so that all 8 x 200 = 1600 messages are in. It also has to
    // come before any early return, since destroying a joinable std::thread terminates the
    // process.
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> texts = m_target.texts();
    ASSERT_EQ(texts.size(), size_t(ThreadCount * MessagesPerThread));
    // The pattern must match the entire text, so two messages mixed together would fail. The order
    // of arrival is left open.
    for (const std::string& text : texts)
        EXPECT_THAT(text, testing::MatchesRegex("thread [0-9] message [0-9]+"));
}

TEST(GlobalLogger, RendererMacrosWriteToTheGlobalLogger)
{
    // Detaches its target on leaving the scope, so the global logger isn't left with a pointer to
    // a dead object.
    appleseed_test::GlobalLogCapture log;
    RENDERER_LOG_INFO("rendering, %s done", "100.0%");
    RENDERER_LOG_DEBUG("dropped at the default verbosity");
    RENDERER_LOG_ERROR("error %d", 3);

    const std::vector<CapturedMessage> messages = log.messages();
    // The debug message is filtered out, which puts the error at position 1.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].m_category, LogMessage::Info);
    EXPECT_EQ(messages[0].m_message, "rendering, 100.0% done");
    EXPECT_EQ(messages[1].m_category, LogMessage::Error);
    EXPECT_EQ(&renderer::global_logger(), &renderer::global_logger());
}

TEST(LogMessage, CategoriesHaveNames)
{
    EXPECT_EQ(int(LogMessage::Debug), 0);
    EXPECT_EQ(int(LogMessage::Fatal), 4);
    EXPECT_EQ(int(LogMessage::NumMessageCategories), 5);
    EXPECT_STREQ(LogMessage::get_category_name(LogMessage::Debug), "debug");
    EXPECT_STREQ(LogMessage::get_category_name(LogMessage::Warning), "warning");
    // The count isn't a category itself, and asking for its name gives a fallback text.
    EXPECT_STREQ(LogMessage::get_category_name(LogMessage::NumMessageCategories), "unknown");
}
