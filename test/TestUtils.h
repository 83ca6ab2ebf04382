#ifndef VORNAPPLESEED_TEST_TEST_UTILS_H
#define VORNAPPLESEED_TEST_TEST_UTILS_H

// What every test file may share: names for the rows of a table of cases (CaseName.h), a folder of
// the test's own for files (TestFolder.h), the start of threads that run at once (Threads.h), the
// text of a thrown exception, captured toolkit messages, and a count of the appleseed entities a
// call created.

#include "CaseName.h"
#include "TestFolder.h"
#include "Threads.h"

#include "Vorn/CapturingMessageHandler.h"
#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"

#include "foundation/utility/uid.h"
#include "renderer/api/object.h"

#include <string>
#include <vector>

namespace TestUtils
{

// The text of the exception of type E (Vorn::Exception unless named) that `f` throws;
// "<no exception>" when it throws none. Exceptions of other types pass through.
template <typename E = Vorn::Exception, typename F>
std::string exceptionText(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "<no exception>";
}

// Installs a capturing handler for the lifetime of the object.
struct CapturedMessages
{
    Vorn::CapturingMessageHandlerPtr handler = new Vorn::CapturingMessageHandler();
    Vorn::MessageHandler::Scope scope{handler};

    // Each message as "LEVEL : context : message", in order.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& message : handler->messages())
        {
            result.push_back(std::string(Vorn::MessageHandler::levelAsString(message.level)) +
                             " : " + message.context + " : " + message.message);
        }
        return result;
    }
};

// The number of appleseed entities (anything with a unique id) that `f` created. The ids come from
// one counter, so a call that creates nothing leaves it where it was.
template <typename F>
foundation::UniqueID entitiesCreatedBy(F&& f)
{
    // The objects' class id takes an id from the same counter the first time it is asked for.
    renderer::Object::get_class_uid();
    const foundation::UniqueID before = foundation::new_guid();
    f();
    return foundation::new_guid() - before - 1;
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_TEST_UTILS_H
