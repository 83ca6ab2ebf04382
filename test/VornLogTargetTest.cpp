/*
 * Writes entries to an appleseed log target and checks what reaches the toolkit's message handler.
 * The fixture captures the toolkit's messages; the two tables call the target directly, one for
 * the mapping of levels and one for the text, and the last test goes through appleseed's global
 * logger and its macros.
 */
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
        // Returned by value, so the result is a snapshot: messages that arrive later do not appear
        // in it.
        return m_captured.handler->messages();
    }

    // Declared before the target, so the capturing handler is installed first and is still in
    // place when the target is released.
    TestUtils::CapturedMessages m_captured;
    foundation::auto_release_ptr<VornAppleseed::VornLogTarget> m_target{
        new VornAppleseed::VornLogTarget()};
};

} // namespace

namespace
{

using TestUtils::operator<<;

// The category is an int, so that a row can also hold a number that has no enumerator; the test
// casts it.
struct CategoryCase
{
    const char* name;
    int category;
    MessageHandler::Level level;
    const char* message;
};

// The enum's range holds 0 to 7, so 5 to 7 are the values outside it that a category can carry
// without undefined behaviour.
const CategoryCase kCategoryCases[] = {
    {"Debug", LogMessage::Debug, MessageHandler::Debug, "debug"},
    {"Info", LogMessage::Info, MessageHandler::Info, "info"},
    {"Warning", LogMessage::Warning, MessageHandler::Warning, "warning"},
    {"Error", LogMessage::Error, MessageHandler::Error, "error"},
    {"Fatal", LogMessage::Fatal, MessageHandler::Error, "fatal"},
    {"CategoryCount", LogMessage::NumMessageCategories, MessageHandler::Info, "category count"},
    {"Six", 6, MessageHandler::Info, "six"},
    {"Seven", 7, MessageHandler::Info, "seven"},
};

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class VornLogTargetCategory : public VornLogTargetTest,
                              public testing::WithParamInterface<CategoryCase>
{
};

TEST_P(VornLogTargetCategory, CategoriesBecomeToolkitLevels)
{
    const CategoryCase& c = GetParam();
    // The file, line and header hold recognisable text, so any of it that leaked into the message
    // would break the comparison below.
    m_target->write(static_cast<LogMessage::Category>(c.category), "file.cpp", 42, "<header> ",
                    c.message);
    const auto received = messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].level, c.level);
    EXPECT_EQ(received[0].context, "appleseed");
    EXPECT_EQ(received[0].message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, VornLogTargetCategory, testing::ValuesIn(kCategoryCases),
                         TestUtils::CaseName());

// A null `expected` means that the message must arrive unchanged; only the row with a null message
// needs a text of its own.
struct WholeMessageCase
{
    const char* name;
    const char* message;
    const char* expected;
};

const WholeMessageCase kWholeMessageCases[] = {
    {"SeveralLines", "first line\nsecond line\n\nfourth line", nullptr},
    {"BlanksAndATrailingBreak", "  indented\tand tabbed  \n", nullptr},
    {"PercentSigns", "100% done %s %d", nullptr},
    {"Empty", "", nullptr},
    {"Null", nullptr, ""},
};

class VornLogTargetWholeMessage : public VornLogTargetTest,
                                  public testing::WithParamInterface<WholeMessageCase>
{
};

TEST_P(VornLogTargetWholeMessage, MessagesPassWhole)
{
    const WholeMessageCase& c = GetParam();
    m_target->write(LogMessage::Warning, "file.cpp", 1, "header | ", c.message);
    const auto received = messages();
    // Line breaks do not split a message, and an empty or null one still arrives as one message.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, c.expected ? c.expected : c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, VornLogTargetWholeMessage, testing::ValuesIn(kWholeMessageCases),
                         TestUtils::CaseName());

} // namespace

TEST_F(VornLogTargetTest, GlobalLoggerMessagesArriveWithoutHeaderFileOrLine)
{
    // The default format puts a date, a thread and the category in the header.
    renderer::global_logger().add_target(m_target.get());
    RENDERER_LOG_WARNING("texture \"%s\" missing,\nusing %d fallbacks", "wood.exr", 2);
    RENDERER_LOG_FATAL("out of memory");
    // m_target still owns the target and releases it when the test ends, so it must leave the
    // global logger, which lives on, before that.
    renderer::global_logger().remove_target(m_target.get());
    RENDERER_LOG_ERROR("after removal");

    const auto received = messages();
    // The count of two also shows that the error logged after the removal did not arrive.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].level, MessageHandler::Warning);
    EXPECT_EQ(received[0].context, "appleseed");
    EXPECT_EQ(received[0].message, "texture \"wood.exr\" missing,\nusing 2 fallbacks");
    EXPECT_EQ(received[1].level, MessageHandler::Error);
    EXPECT_EQ(received[1].message, "out of memory");
}
