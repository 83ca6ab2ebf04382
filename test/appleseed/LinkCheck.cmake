# Shows that the layer exports what appleseed exports and nothing that appleseed keeps to itself:
# SOURCE is compiled and linked against the layer's shared LIBRARY as a program of appleseed's
# users would be. Its first line says what must happen:
# - "// links: ..." must link and run, exiting with 0;
# - "// undefined <symbol>: ..." must fail to link, for want of <symbol> alone (the linker's
#   "undefined reference to `<symbol>"), since the layer, like appleseed, does not export it.
# Driven by CTest with SOURCE, CXX_COMPILER, INCLUDE_DIR, LIBRARY, WORK_DIR and FLAGS (the
# sanitizer flags the layer was built with, a space-separated list).
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${SOURCE} first_line LIMIT_COUNT 1)
get_filename_component(name ${SOURCE} NAME_WE)
get_filename_component(library_dir ${LIBRARY} DIRECTORY)
file(MAKE_DIRECTORY ${WORK_DIR})
set(program ${WORK_DIR}/${name})
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
# Unoptimised, so that every use in the source stays a use of the symbol.
execute_process(
    COMMAND ${CXX_COMPILER} -std=c++17 -O0 ${flags} -I${INCLUDE_DIR} ${SOURCE} ${LIBRARY}
        -Wl,-rpath,${library_dir} -o ${program}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

if(first_line MATCHES "^// links:")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${SOURCE} does not link against ${LIBRARY}:\n${output}${errors}")
    endif()
    execute_process(COMMAND ${program} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} exits with ${result}:\n${output}${errors}")
    endif()
    return()
endif()

if(NOT first_line MATCHES "^// undefined ([^:]+):")
    message(FATAL_ERROR "${SOURCE} starts with neither \"// links:\" nor \"// undefined <symbol>:\"")
endif()
set(symbol ${CMAKE_MATCH_1})
if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} links: the layer exports ${symbol}, which appleseed does not")
endif()
string(REGEX MATCHALL "undefined reference to `[^']*'" missing "${errors}")
list(REMOVE_DUPLICATES missing)
list(LENGTH missing count)
string(FIND "${missing}" "undefined reference to `${symbol}" found)
if(NOT count EQUAL 1 OR NOT found EQUAL 0)
    message(FATAL_ERROR "${SOURCE} fails to link for another reason than ${symbol} alone:\n"
        "${output}${errors}")
endif()
