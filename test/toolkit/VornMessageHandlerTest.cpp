/*
 * Checks how messages travel: msg() hands level, context and text to the current handler, which a
 * Scope replaces for its lifetime and then puts back. Capturing handlers show what arrived, stream
 * handlers how it is written. The current handler is state shared by the whole program, so a scope
 * left open would disturb later tests.
 */
#include "Vorn/CapturingMessageHandler.h"
#include "Vorn/MessageHandler.h"

#include "CaseName.h"
#include "Threads.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Vorn;

TEST(VornMessageHandlerTest, MessagesReachTheScopedHandler)
{
    // Held outside the block, so the messages can still be read after the scope has ended.
    CapturingMessageHandlerPtr handler = new CapturingMessageHandler;
    {
        MessageHandler::Scope scope(handler);
        msg(MessageHandler::Warning, "Converter", "Variable \"N\" skipped.");
        msg(MessageHandler::Debug, "Converter", boost::format("type \"%s\", %s times") % "X" % 2);
    }
    // Sent once the scope is gone, so it must not raise the count of 2 below.
    msg(MessageHandler::Info, "after", "not captured");

    const std::vector<CapturingMessageHandler::Message> messages = handler->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, MessageHandler::Warning);
    EXPECT_EQ(messages[0].context, "Converter");
    EXPECT_EQ(messages[0].message, "Variable \"N\" skipped.");
    EXPECT_EQ(messages[1].level, MessageHandler::Debug);
    EXPECT_EQ(messages[1].message, "type \"X\", 2 times");

    handler->clear();
    EXPECT_TRUE(handler->messages().empty());
}

TEST(VornMessageHandlerTest, ScopesNestAndRestore)
{
    CapturingMessageHandlerPtr outer = new CapturingMessageHandler;
    CapturingMessageHandlerPtr inner = new CapturingMessageHandler;
    EXPECT_EQ(MessageHandler::currentHandler(), MessageHandler::defaultHandler());
    {
        MessageHandler::Scope outerScope(outer);
        msg(MessageHandler::Info, "c", "1");
        {
            MessageHandler::Scope innerScope(inner);
            EXPECT_EQ(MessageHandler::currentHandler(), inner);
            msg(MessageHandler::Info, "c", "2");
            {
                // A null handler is allowed and drops messages; they do not fall through to the
                // enclosing scope's handler.
                MessageHandler::Scope silence(nullptr);
                msg(MessageHandler::Error, "c", "dropped");
            }
            // Back in the inner scope: leaving the silent one restores the handler before it, not
            // the default.
            msg(MessageHandler::Info, "c", "3");
        }
        msg(MessageHandler::Info, "c", "4");
    }
    EXPECT_EQ(MessageHandler::currentHandler(), MessageHandler::defaultHandler());

    auto texts = [](const CapturingMessageHandler& handler)
    {
        std::vector<std::string> result;
        for (const CapturingMessageHandler::Message& message : handler.messages())
        {
            result.push_back(message.message);
        }
        return result;
    };
    // Each message reaches the innermost handler alone: 2 and 3 do not show up in outer.
    EXPECT_EQ(texts(*outer), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(texts(*inner), (std::vector<std::string>{"2", "3"}));
}

TEST(VornMessageHandlerTest, DefaultHandlerWritesOneLineToStandardError)
{
    // Capturing must start before the message is sent, and GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    msg(MessageHandler::Warning, "ToAppleseedMeshConverter::doConversion", "a\nb");
    // The break inside the text is passed through unchanged, and one more is added at the end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING : ToAppleseedMeshConverter::doConversion : a\nb\n");
}

using TestUtils::operator<<;

struct LevelCase
{
    const char* name;
    MessageHandler::Level level;
    std::string line;
};

// Invalid is included because a handler can be given that level too and has to print a name for
// it.
const LevelCase kLevelCases[] = {
    {"Error", MessageHandler::Error, "ERROR : ctx : text\n"},
    {"Warning", MessageHandler::Warning, "WARNING : ctx : text\n"},
    {"Info", MessageHandler::Info, "INFO : ctx : text\n"},
    {"Debug", MessageHandler::Debug, "DEBUG : ctx : text\n"},
    {"Invalid", MessageHandler::Invalid, "INVALID : ctx : text\n"},
};

class VornMessageHandlerStreamLine : public testing::TestWithParam<LevelCase>
{
};

TEST_P(VornMessageHandlerStreamLine, StreamHandlerLinePerLevel)
{
    const LevelCase& c = GetParam();
    std::ostringstream stream;
    OStreamMessageHandlerPtr handler = new OStreamMessageHandler(stream);
    // Calls the handler directly, without a scope, so the formatting is tested apart from the
    // routing.
    handler->handle(c.level, "ctx", "text");
    EXPECT_EQ(stream.str(), c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, VornMessageHandlerStreamLine, testing::ValuesIn(kLevelCases),
                         TestUtils::CaseName());

TEST(VornMessageHandlerConcurrency, MessagesFromManyThreadsArriveWhole)
{
    constexpr int kThreads = 8;
    constexpr int kMessages = 500;
    std::ostringstream stream;
    OStreamMessageHandlerPtr streamHandler = new OStreamMessageHandler(stream);
    CapturingMessageHandlerPtr capturing = new CapturingMessageHandler;

    // One handler at a time, so the stream and the capture each receive the full 8 * 500 = 4000
    // messages.
    for (MessageHandlerPtr handler :
         {MessageHandlerPtr(streamHandler), MessageHandlerPtr(capturing)})
    {
        // Opened on this thread alone, yet the workers' messages have to reach the handler. The
        // workers must be done before the scope closes.
        MessageHandler::Scope scope(handler);
        const auto writeMessages = [](const size_t t)
        {
            for (int i = 0; i < kMessages; ++i)
            {
                msg(MessageHandler::Info, "thread" + std::to_string(t),
                    "message " + std::to_string(i));
            }
        };
        TestUtils::onThreadsAtOnce(kThreads, writeMessages);
    }

    EXPECT_EQ(capturing->messages().size(), size_t(kThreads * kMessages));
    // Interleaved writes would leave lines with a wrong start or a missing middle, or change the
    // number of lines, so the text is split and checked line by line.
    std::istringstream lines(stream.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        // rfind from position 0 can match only at the start, which makes this a test for a prefix.
        ASSERT_EQ(line.rfind("INFO : thread", 0), 0u) << line;
        ASSERT_NE(line.find(" : message "), std::string::npos) << line;
    }
    EXPECT_EQ(count, kThreads * kMessages);
}

} // namespace
