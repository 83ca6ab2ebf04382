# Shared build settings for every target of the project.

include(GNUInstallDirs)

# Compile settings common to all of the project's own targets.
function(vorn_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_17)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    # Conversions promise single-precision results operation by operation (normalisation, motion
    # key times, blends): no fused multiply-adds, whatever the target or the compiler's default.
    # GCC and Clang share these spellings; MSVC has its own.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
        if(VORNAPPLESEED_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
        if(VORNAPPLESEED_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    endif()
endfunction()

# vorn_add_library(<name> INCLUDE_DIR <dir> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]
#                  [HIDDEN_VISIBILITY] [OUTPUT_NAME <file name>]
#                  [INSTALL_INCLUDE_DIR <dir below the prefix>])
#
# Adds a shared library with a namespaced alias (VornAppleseed::<name>, its installed name too),
# its public headers (the *.h files below INCLUDE_DIR), and install rules into the project's
# export set. OUTPUT_NAME names the library file (default <name>); the headers install below
# INSTALL_INCLUDE_DIR (default the prefix's include directory), which is also where the
# installed target's users find them.
function(vorn_add_library name)
    cmake_parse_arguments(ARG "HIDDEN_VISIBILITY" "INCLUDE_DIR;OUTPUT_NAME;INSTALL_INCLUDE_DIR"
        "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT ARG_OUTPUT_NAME)
        set(ARG_OUTPUT_NAME ${name})
    endif()
    if(NOT ARG_INSTALL_INCLUDE_DIR)
        set(ARG_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR})
    endif()
    add_library(${name} SHARED ${ARG_SOURCES})
    add_library(VornAppleseed::${name} ALIAS ${name})
    vorn_target_defaults(${name})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>
        $<INSTALL_INTERFACE:${ARG_INSTALL_INCLUDE_DIR}>)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        INSTALL_RPATH "$ORIGIN"
        INSTALL_RPATH_USE_LINK_PATH ON
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        EXPORT_NAME ${name})
    if(ARG_HIDDEN_VISIBILITY)
        set_target_properties(${name} PROPERTIES
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
    endif()
    install(TARGETS ${name} EXPORT VornAppleseedTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${ARG_INCLUDE_DIR}/ DESTINATION ${ARG_INSTALL_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h")
endfunction()
