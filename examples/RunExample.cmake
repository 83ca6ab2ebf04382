# Runs the example once and checks what it did. Driven by CTest with EXAMPLE (the program), CASE
# (the path stem of the case's files, written at configure time) and EXIT (the exit status
# expected). The case's files:
#   <CASE>.args    the command-line arguments, one a line;
#   <CASE>.lines   lines that standard output must hold, each whole and exact;
#   <CASE>.stderr  a regular expression that the whole of standard error must match.
# A crash never passes: its result is the signal's name, not the status expected.

file(STRINGS ${CASE}.args args)
execute_process(COMMAND ${EXAMPLE} ${args}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(failures "")
if(NOT "${result}" STREQUAL "${EXIT}")
    string(APPEND failures "exit status \"${result}\", expected ${EXIT}\n")
endif()
file(READ ${CASE}.stderr expected_err)
if(NOT "${err}" MATCHES "^${expected_err}$")
    string(APPEND failures "standard error does not match \"${expected_err}\"\n")
endif()
file(STRINGS ${CASE}.lines lines)
foreach(line IN LISTS lines)
    string(FIND "\n${out}" "\n${line}\n" found)
    if(found EQUAL -1)
        string(APPEND failures "standard output lacks the line \"${line}\"\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${EXAMPLE} ${args}\n${failures}"
        "--- standard output:\n${out}--- standard error:\n${err}")
endif()
