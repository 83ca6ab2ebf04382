// needs foundation/utility/searchpaths.h: compiled after an umbrella header (UMBRELLA) that
// does not bring the search paths in: utility.h holds renderer/utility only, and the texture
// factories only forward-declare them.
#include <cstddef>

size_t no_paths()
{
    const foundation::SearchPaths paths;
    return paths.get_path_count();
}
