# Shows that the layer's headers include what appleseed's of the same paths include, no more and
# no less. SOURCE is one of two kinds, which its first line says:
# - "// needs <header>: ..." uses a class that its includes only forward-declare or do not bring
#   in at all, so it must fail to compile for that reason ("incomplete type", "does not name a
#   type", or an enumerator that "is not a member of" an enumeration only declared), and must
#   compile once <header> is added: a header that brings in more than appleseed's fails the case;
# - "// compiles alone: ..." is written the way appleseed's users write code, leaning on what
#   appleseed's header brings in, and must compile as it is: a header that brings in less than
#   appleseed's fails the case.
# Driven by CTest with SOURCE, CXX_COMPILER, INCLUDE_DIR and, for a source that includes nothing of
# the layer itself, the UMBRELLA header to compile it after.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${SOURCE} first_line LIMIT_COUNT 1)
set(compile ${CXX_COMPILER} -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE_DIR})
if(UMBRELLA)
    list(APPEND compile -include ${UMBRELLA})
endif()

if(first_line MATCHES "^// compiles alone:")
    execute_process(COMMAND ${compile} ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${SOURCE} does not compile: a header brings in less than appleseed's\n"
            "${errors}")
    endif()
    return()
endif()

if(NOT first_line MATCHES "^// needs ([^:]+):")
    message(FATAL_ERROR
        "${SOURCE} starts with neither \"// needs <header>:\" nor \"// compiles alone:\"")
endif()
set(needed ${CMAKE_MATCH_1})
execute_process(COMMAND ${compile} ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} compiles without ${needed}: a header brings in more than appleseed's")
endif()
if(NOT errors MATCHES "incomplete type|does not name a type|is not a member of|no member named")
    message(FATAL_ERROR "${SOURCE} fails for another reason than a missing class:\n${errors}")
endif()
execute_process(COMMAND ${compile} -include ${needed} ${SOURCE} RESULT_VARIABLE result
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} does not compile even with ${needed}:\n${errors}")
endif()
