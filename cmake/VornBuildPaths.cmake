# Writes to OUTPUT, one a line, every include directory, library and library directory that the
# targets of a configured build use, as CMake's file API reports them (scripts/check-deps.sh reads
# the list).
#
#   cmake -DREPLY_DIR=<build>/.cmake/api/v1/reply -DOUTPUT=<file> -P cmake/VornBuildPaths.cmake
#
# The build must have been configured with a codemodel-v2 query in place. Library directories
# come out as flags (-L/dir), and so do libraries named by a flag (-lz), for the caller to resolve
# as the linker would; other flags (-pthread, -Wl,...) are left out.

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${REPLY_DIR}")
    message(FATAL_ERROR "No file API reply in \"${REPLY_DIR}\": configure the build with a codemodel-v2 query first.")
endif()

file(GLOB indices "${REPLY_DIR}/index-*.json")
if(NOT indices)
    message(FATAL_ERROR "No file API index in \"${REPLY_DIR}\".")
endif()
# Indices are named after the time they were written: the last one is current.
list(SORT indices)
list(GET indices -1 index)
file(READ "${index}" json)

# The codemodel reply, found through the index's list of objects.
string(JSON object_count LENGTH "${json}" objects)
set(codemodel "")
if(object_count GREATER 0)
    math(EXPR last "${object_count} - 1")
    foreach(i RANGE ${last})
        string(JSON kind GET "${json}" objects ${i} kind)
        if(kind STREQUAL "codemodel")
            string(JSON codemodel GET "${json}" objects ${i} jsonFile)
        endif()
    endforeach()
endif()
if(NOT codemodel)
    message(FATAL_ERROR "The file API index in \"${REPLY_DIR}\" has no codemodel.")
endif()
file(READ "${REPLY_DIR}/${codemodel}" json)

set(paths "")
string(JSON target_count LENGTH "${json}" configurations 0 targets)
if(target_count GREATER 0)
    math(EXPR last_target "${target_count} - 1")
    foreach(t RANGE ${last_target})
        string(JSON target_file GET "${json}" configurations 0 targets ${t} jsonFile)
        file(READ "${REPLY_DIR}/${target_file}" target)

        # Include directories of every compile group.
        string(JSON group_count ERROR_VARIABLE no_groups LENGTH "${target}" compileGroups)
        if(NOT no_groups AND group_count GREATER 0)
            math(EXPR last_group "${group_count} - 1")
            foreach(g RANGE ${last_group})
                string(JSON include_count ERROR_VARIABLE no_includes
                    LENGTH "${target}" compileGroups ${g} includes)
                if(NOT no_includes AND include_count GREATER 0)
                    math(EXPR last_include "${include_count} - 1")
                    foreach(i RANGE ${last_include})
                        string(JSON path GET "${target}" compileGroups ${g} includes ${i} path)
                        list(APPEND paths "${path}")
                    endforeach()
                endif()
            endforeach()
        endif()

        # Libraries and library directories on the link line (static libraries have none).
        string(JSON fragment_count ERROR_VARIABLE no_link
            LENGTH "${target}" link commandFragments)
        if(NOT no_link AND fragment_count GREATER 0)
            math(EXPR last_fragment "${fragment_count} - 1")
            foreach(f RANGE ${last_fragment})
                string(JSON role GET "${target}" link commandFragments ${f} role)
                string(JSON fragment GET "${target}" link commandFragments ${f} fragment)
                if(role STREQUAL "libraries" OR role STREQUAL "libraryPath")
                    if(fragment MATCHES "^/" OR fragment MATCHES "^-[lL].")
                        list(APPEND paths "${fragment}")
                    endif()
                endif()
            endforeach()
        endif()
    endforeach()
endif()

list(REMOVE_DUPLICATES paths)
list(SORT paths)
list(JOIN paths "\n" lines)
file(WRITE "${OUTPUT}" "${lines}\n")
