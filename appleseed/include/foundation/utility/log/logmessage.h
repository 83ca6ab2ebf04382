#pragma once

#include "main/dllsymbol.h"

namespace foundation
{

class APPLESEED_DLLSYMBOL LogMessage
{
public:
    // Ordered by severity.
    enum Category
    {
        Debug,
        Info,
        Warning,
        Error,
        Fatal,
        NumMessageCategories
    };

    // "debug", "info", "warning", "error" or "fatal"; "unknown" for any other value.
    static const char* get_category_name(const Category category);
};

} // namespace foundation
