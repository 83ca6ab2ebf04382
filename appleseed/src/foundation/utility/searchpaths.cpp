/*
 * Keeps an ordered list of directories and resolves relative file names against it, by looking on
 * disk at each call.
 */
#include "foundation/utility/searchpaths.h"

#include <filesystem>
#include <system_error>

namespace foundation
{

void SearchPaths::push_back_explicit_path(const char* path)
{
    m_paths.emplace_back(path);
}

size_t SearchPaths::get_path_count() const
{
    return m_paths.size();
}

const char* SearchPaths::get_path(const size_t i) const
{
    return m_paths[i].c_str();
}

std::string SearchPaths::qualify(const char* filepath) const
{
    const std::filesystem::path file(filepath);
    if (file.empty() || file.is_absolute())
        return filepath;

    // Later paths take precedence, so that a path pushed last overrides the earlier ones.
    for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it)
    {
        const std::filesystem::path candidate = std::filesystem::path(*it) / file;
        std::error_code error;
        // The error_code overload does not throw: a path that cannot be examined counts as missing
        // and the search moves on.
        if (std::filesystem::exists(candidate, error))
            return candidate.string();
    }
    // Nothing matched, so the name is returned unchanged.
    return filepath;
}

} // namespace foundation
