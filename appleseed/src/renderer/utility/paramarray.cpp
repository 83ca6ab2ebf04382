/*
 * Resolves dotted paths to nested dictionaries, creating absent levels on the way, and logs an
 * error quoting a parameter's stored string.
 */
#include "renderer/utility/paramarray.h"

#include "renderer/global/globallogger.h"

#include <string>

namespace renderer
{

ParamArray::ParamArray(const foundation::Dictionary& dictionary)
    : foundation::Dictionary(dictionary)
{
}

foundation::Dictionary& ParamArray::dictionary_at(const std::string& path)
{
    foundation::Dictionary* dictionary = this;
    std::string::size_type begin = 0;
    while (true)
    {
        const std::string::size_type dot = path.find('.', begin);
        // For "a.b", the first pass takes "a" and moves begin to 2; the second finds no dot and
        // takes the rest, "b".
        const std::string key = path.substr(begin, dot == std::string::npos ? dot : dot - begin);
        if (!dictionary->dictionaries().exist(key.c_str()))
            dictionary->dictionaries().insert(key.c_str(), foundation::Dictionary());
        // Points at the stored child, not the inserted temporary, so later levels nest inside it.
        dictionary = &dictionary->dictionaries().get(key.c_str());
        if (dot == std::string::npos)
            return *dictionary;
        begin = dot + 1;
    }
}

void ParamArray::report_invalid_value(const char* name) const
{
    RENDERER_LOG_ERROR("invalid value \"%s\" for parameter \"%s\", using default value.",
                       strings().get(name), name);
}

} // namespace renderer
