# Finds OpenSubdiv's CPU library (libosdCPU, which holds the Far refinement API) and its headers,
# and makes the imported target VornOpenSubdiv::osdCPU; sets VornOpenSubdiv_FOUND. Used by the
# build and, when the library was built with OpenSubdiv, by the installed package's config.
#
# The library and the headers are looked up directly rather than through OpenSubdiv's own CMake
# config: Debian's (libosd-dev 3.5) names static libraries that the package does not install, and
# find_package() of it stops the configure with an error. OPENSUBDIV_ROOT (an install prefix), or
# OPENSUBDIV_INCLUDE_DIR and OPENSUBDIV_LIBRARY, point at an install off the usual search paths.

if(TARGET VornOpenSubdiv::osdCPU)
    set(VornOpenSubdiv_FOUND TRUE)
    return()
endif()

find_path(OPENSUBDIV_INCLUDE_DIR opensubdiv/far/topologyRefinerFactory.h
    HINTS ${OPENSUBDIV_ROOT} ENV OPENSUBDIV_ROOT PATH_SUFFIXES include)
find_library(OPENSUBDIV_LIBRARY NAMES osdCPU
    HINTS ${OPENSUBDIV_ROOT} ENV OPENSUBDIV_ROOT PATH_SUFFIXES lib lib64)

set(vorn_osd_version "")
if(OPENSUBDIV_INCLUDE_DIR AND EXISTS ${OPENSUBDIV_INCLUDE_DIR}/opensubdiv/version.h)
    file(STRINGS ${OPENSUBDIV_INCLUDE_DIR}/opensubdiv/version.h vorn_osd_version_lines
        REGEX "#define OPENSUBDIV_VERSION_(MAJOR|MINOR|PATCH) ")
    foreach(part MAJOR MINOR PATCH)
        string(REGEX REPLACE ".*#define OPENSUBDIV_VERSION_${part} ([0-9]+).*" "\\1"
            vorn_osd_${part} "${vorn_osd_version_lines}")
    endforeach()
    set(vorn_osd_version "${vorn_osd_MAJOR}.${vorn_osd_MINOR}.${vorn_osd_PATCH}")
endif()

# The Far interfaces used (uniform refinement with full topology in the last level, limit
# tangents, face-varying channels with options of their own) are those of 3.4 and later 3.x.
set(VornOpenSubdiv_FOUND FALSE)
if(OPENSUBDIV_INCLUDE_DIR AND OPENSUBDIV_LIBRARY AND vorn_osd_version VERSION_GREATER_EQUAL 3.4
        AND vorn_osd_version VERSION_LESS 4)
    set(VornOpenSubdiv_FOUND TRUE)
    add_library(VornOpenSubdiv::osdCPU UNKNOWN IMPORTED)
    set_target_properties(VornOpenSubdiv::osdCPU PROPERTIES
        IMPORTED_LOCATION ${OPENSUBDIV_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${OPENSUBDIV_INCLUDE_DIR})
endif()
set(VornOpenSubdiv_VERSION "${vorn_osd_version}")
