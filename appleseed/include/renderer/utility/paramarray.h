#pragma once

#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/string.h"
#include "main/dllsymbol.h"

#include <string>

namespace renderer
{

// The parameters of an entity: a dictionary of text values (and child dictionaries).
class APPLESEED_DLLSYMBOL ParamArray : public foundation::Dictionary
{
public:
    ParamArray() = default;
    ParamArray(const ParamArray& rhs) = default;
    ParamArray& operator=(const ParamArray& rhs) = default;

    // Implicit on purpose: a dictionary is usable wherever parameters are expected.
    ParamArray(const foundation::Dictionary& dictionary);

    // Stores a string value as is, a dictionary as a child, anything else as to_string(value);
    // replaces an existing value. Chainable.
    template <typename T>
    ParamArray& insert(const char* key, const T& value)
    {
        foundation::Dictionary::insert(key, value);
        return *this;
    }

    // Inserts value as insert() does under the last key of a dot-separated path, in the child
    // dictionaries that the keys before it name, made where they are missing: "a.b.c" stores c
    // in the child b of the child a. Chainable.
    template <typename T>
    ParamArray& insert_path(const char* path, const T& value)
    {
        const std::string text(path);
        const std::string::size_type dot = text.rfind('.');
        if (dot == std::string::npos)
            return insert(path, value);
        dictionary_at(text.substr(0, dot)).insert(text.c_str() + dot + 1, value);
        return *this;
    }

    // The value under name converted with from_string(), or default_value when name is absent.
    // Text that does not convert is reported through the global logger (error) and gives
    // default_value.
    template <typename T>
    T get_optional(const char* name, const T& default_value = T()) const
    {
        if (!strings().exist(name))
            return default_value;
        try
        {
            return foundation::from_string<T>(strings().get(name));
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            report_invalid_value(name);
            return default_value;
        }
    }

private:
    // The child dictionary that a dot-separated path names, made where it is missing.
    foundation::Dictionary& dictionary_at(const std::string& path);

    void report_invalid_value(const char* name) const;
};

} // namespace renderer
