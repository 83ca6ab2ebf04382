# Shows that the layer's headers are as lean as appleseed's: SOURCE uses a class that its includes
# only forward-declare or do not bring in at all, so it must fail to compile for that reason
# ("incomplete type", "does not name a type", or an enumerator that "is not a member of" an
# enumeration only declared), and must compile once the header named on its first line
# ("// needs <header>: ...") is added. Driven by CTest with SOURCE, CXX_COMPILER, INCLUDE_DIR and,
# for a source that includes nothing of the layer itself, the UMBRELLA header to compile it after.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${SOURCE} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^// needs ([^:]+):")
    message(FATAL_ERROR "${SOURCE} does not start with \"// needs <header>:\"")
endif()
set(needed ${CMAKE_MATCH_1})

set(compile ${CXX_COMPILER} -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE_DIR})
if(UMBRELLA)
    list(APPEND compile -include ${UMBRELLA})
endif()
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
