# Finds an installed appleseed 2.1 and makes the imported target appleseed::appleseed. Used by the
# build with VORNAPPLESEED_USE_SYSTEM_APPLESEED=ON and, installed with the package, by every
# project that finds VornAppleseed, so that each side looks appleseed up on its own machine: the
# package holds no path of the machine that built it.
#
# Looked at, first to last:
# - APPLESEED_INCLUDE_DIR (the directory holding renderer/ and foundation/) and APPLESEED_LIBRARY
#   (the library file), when set;
# - APPLESEED_LIBRARY_DIR, then APPLESEED_ROOT (a CMake or environment variable naming the install
#   prefix, with include/ and lib/ below it);
# - the usual search paths (CMAKE_PREFIX_PATH, /usr/local, /usr).
# APPLESEED_DEPENDENCY_INCLUDE_DIRS lists the include directories of appleseed's own dependencies
# (Boost, Imath, OpenImageIO, OSL) that its headers include, where they are not already on the
# compiler's search path.
#
# Sets VornSystemAppleseed_FOUND; leaves the target undefined when appleseed is not found.

set(APPLESEED_DEPENDENCY_INCLUDE_DIRS "" CACHE STRING
    "Include directories of appleseed's dependencies (Boost, Imath, OpenImageIO, OSL), a ;-list")

set(vorn_appleseed_roots ${APPLESEED_ROOT} $ENV{APPLESEED_ROOT})
find_path(APPLESEED_INCLUDE_DIR renderer/api/object.h
    HINTS ${vorn_appleseed_roots}
    PATH_SUFFIXES include
    DOC "appleseed's include directory (holding renderer/ and foundation/)")
find_library(APPLESEED_LIBRARY NAMES appleseed
    HINTS ${APPLESEED_LIBRARY_DIR} ${vorn_appleseed_roots}
    PATH_SUFFIXES lib lib64
    DOC "appleseed's library")
unset(vorn_appleseed_roots)

if(APPLESEED_INCLUDE_DIR AND APPLESEED_LIBRARY)
    set(VornSystemAppleseed_FOUND TRUE)
    if(NOT TARGET appleseed::appleseed)
        add_library(appleseed::appleseed UNKNOWN IMPORTED)
        set(vorn_appleseed_includes ${APPLESEED_INCLUDE_DIR} ${APPLESEED_DEPENDENCY_INCLUDE_DIRS})
        set_target_properties(appleseed::appleseed PROPERTIES
            IMPORTED_LOCATION "${APPLESEED_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${vorn_appleseed_includes}")
        unset(vorn_appleseed_includes)
    endif()
else()
    set(VornSystemAppleseed_FOUND FALSE)
endif()
