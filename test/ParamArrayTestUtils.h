#ifndef VORNAPPLESEED_TEST_PARAM_ARRAY_TEST_UTILS_H
#define VORNAPPLESEED_TEST_PARAM_ARRAY_TEST_UTILS_H

#include "renderer/api/utility.h"

#include <string>
#include <vector>

namespace ParamArrayTestUtils
{

// Every string entry of `params` as "key=value", in the array's (key) order: one comparison
// shows both the keys written and their texts.
inline std::vector<std::string> entries(const renderer::ParamArray& params)
{
    std::vector<std::string> result;
    for (const auto& item : params.strings())
    {
        result.push_back(std::string(item.key()) + "=" + item.value());
    }
    return result;
}

} // namespace ParamArrayTestUtils

#endif // VORNAPPLESEED_TEST_PARAM_ARRAY_TEST_UTILS_H
