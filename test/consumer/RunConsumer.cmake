# Installs the build tree into a private prefix, checks what the install holds, then builds and
# runs the consumer (main.cpp) against it: through find_package (MODE CMake) or with the flags
# of `pkg-config --cflags --libs vornappleseed` (MODE PkgConfig). Driven by CTest with MODE,
# BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX_COMPILER, CXX_FLAGS, SYSTEM_APPLESEED and, against a
# system appleseed, the APPLESEED_INCLUDE_DIR and APPLESEED_LIBRARY the build used.

cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

function(refuse what)
    if(ARGN)
        list(JOIN ARGN "\n  " listing)
        message(FATAL_ERROR "${what}:\n  ${listing}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Installed beside a real appleseed, the package must not shadow or overwrite it: no file where
# appleseed puts its headers, and no library under its name.
set(taken "")
foreach(dir include/foundation include/renderer include/main)
    if(EXISTS ${prefix}/${dir})
        list(APPEND taken ${dir})
    endif()
endforeach()
file(GLOB_RECURSE appleseed_named RELATIVE ${prefix} ${prefix}/*libappleseed*)
refuse("the install takes appleseed's place" ${taken} ${appleseed_named})

file(GLOB_RECURSE bundled RELATIVE ${prefix}
    ${prefix}/include/VornAppleseed/bundled-appleseed/* ${prefix}/*libVornBundledAppleseed*)
if(SYSTEM_APPLESEED)
    refuse("built against a system appleseed, the install holds the bundled layer" ${bundled})
    # The package finds appleseed on its user's machine, not where the build found it.
    file(GLOB package_files ${prefix}/lib*/cmake/VornAppleseed/*.cmake)
    foreach(file IN LISTS package_files)
        file(READ ${file} text)
        foreach(path ${APPLESEED_INCLUDE_DIR} ${APPLESEED_LIBRARY})
            string(FIND "${text}" "${path}" at)
            if(NOT at EQUAL -1)
                message(FATAL_ERROR "${file} holds the build's appleseed path ${path}")
            endif()
        endforeach()
    endforeach()
elseif(NOT EXISTS ${prefix}/include/VornAppleseed/bundled-appleseed/renderer/api/object.h)
    message(FATAL_ERROR "the bundled layer's headers are not under include/VornAppleseed/bundled-appleseed")
endif()

# Every public header: one source including it alone, and AllHeaders.h including them all.
set(generated ${WORK_DIR}/generated)
file(GLOB headers RELATIVE ${prefix}/include ${prefix}/include/VornAppleseed/*.h)
if(NOT "VornAppleseed/Version.h" IN_LIST headers OR NOT "VornAppleseed/MeshAlgo.h" IN_LIST headers)
    message(FATAL_ERROR "the public headers are not installed: ${headers}")
endif()
set(all "#pragma once\n")
foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME_WE)
    file(WRITE ${generated}/Header_${name}.cpp "#include \"${header}\"\n")
    string(APPEND all "#include \"${header}\"\n")
endforeach()
file(WRITE ${generated}/AllHeaders.h "${all}")

if(MODE STREQUAL "CMake")
    set(appleseed_hints "")
    if(SYSTEM_APPLESEED)
        # Point at the appleseed install as a user would, by its prefix.
        get_filename_component(appleseed_root ${APPLESEED_INCLUDE_DIR} DIRECTORY)
        set(appleseed_hints -DAPPLESEED_ROOT=${appleseed_root})
    endif()
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
        -DCMAKE_PREFIX_PATH=${prefix}
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
        -DGENERATED_DIR=${generated}
        ${appleseed_hints})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
    run(${WORK_DIR}/build/consumer)
elseif(MODE STREQUAL "PkgConfig")
    file(GLOB_RECURSE pc_file ${prefix}/vornappleseed.pc)
    if(NOT pc_file MATCHES "/lib[^/]*/pkgconfig/vornappleseed.pc$")
        message(FATAL_ERROR "vornappleseed.pc is not installed in lib/pkgconfig: ${pc_file}")
    endif()
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    execute_process(COMMAND pkg-config --cflags --libs vornappleseed
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know vornappleseed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
    run(${CXX_COMPILER} -std=c++17 -Wall -Wextra -Werror ${cxx_flags} -I${generated}
        ${SOURCE_DIR}/main.cpp ${flags} -o ${WORK_DIR}/consumer)
    # The loader finds the libraries where the package says they are, appleseed's included.
    get_filename_component(library_path ${pc_dir} DIRECTORY)
    if(SYSTEM_APPLESEED)
        execute_process(COMMAND pkg-config --variable=appleseed_libdir vornappleseed
            OUTPUT_VARIABLE appleseed_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(APPEND library_path ":${appleseed_libdir}")
    endif()
    run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_path} ${WORK_DIR}/consumer)
else()
    message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
