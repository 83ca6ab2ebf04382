#pragma once

#include "main/dllsymbol.h"

#include <cstddef>
#include <string>
#include <vector>

namespace foundation
{

// An ordered list of directories in which relative file paths are looked up. appleseed's
// qualify() returns an APIString; this layer returns a std::string instead.
class APPLESEED_DLLSYMBOL SearchPaths
{
public:
    // No paths.
    SearchPaths() = default;
    SearchPaths(const SearchPaths& rhs) = default;
    SearchPaths& operator=(const SearchPaths& rhs) = default;

    // Appends a directory; paths keep the order in which they were pushed.
    void push_back_explicit_path(const char* path);

    size_t get_path_count() const;

    // Precondition: i < get_path_count().
    const char* get_path(const size_t i) const;

    // Returns the first existing file among the search paths joined with filepath (the most
    // recently pushed path first), or filepath unchanged when it is absolute, empty or found
    // nowhere. Only the file's existence is tested; it is never opened.
    std::string qualify(const char* filepath) const;

private:
    std::vector<std::string> m_paths;
};

} // namespace foundation
