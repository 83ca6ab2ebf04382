# Runs the example once and checks what it did. Driven by CTest with EXAMPLE (the program), CASE
# (the path stem of the case's files, written at configure time) and EXIT (the exit status
# expected). The case's files:
#   <CASE>.args    the command-line arguments, one a line;
#   <CASE>.lines   lines that standard output must hold, each whole and exact;
#   <CASE>.absent  lines that standard output must not hold, each whole and exact;
#   <CASE>.stderr  a regular expression that the whole of standard error must match.
# A crash never passes: its result is the signal's name, not the status expected.
#
# A case that writes files also has FOLDER, a folder of its own, emptied before the run, and:
#   <CASE>.make     entries made in FOLDER before the run, one a line, relative to it: a folder
#                   when the line ends with "/", else a file holding "old";
#   <CASE>.holds    every entry FOLDER must hold after the run, and nothing else (folders with
#                   "/" at the end): nothing written elsewhere, nothing left half-written;
#   <CASE>.written  files of FOLDER that the run wrote (so none holds "old" any more), each of
#                   which standard output must name on a line "  FOLDER/<file>: <its size> bytes";
#                   a .binarycurve or .binarymesh file must start as appleseed's own version of
#                   its format does (curves 2, meshes 3).

if(FOLDER)
    file(REMOVE_RECURSE ${FOLDER})
    file(MAKE_DIRECTORY ${FOLDER})
    file(STRINGS ${CASE}.make make)
    foreach(entry IN LISTS make)
        if(entry MATCHES "/$")
            file(MAKE_DIRECTORY ${FOLDER}/${entry})
        else()
            file(WRITE ${FOLDER}/${entry} "old")
        endif()
    endforeach()
endif()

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
file(STRINGS ${CASE}.absent absent)
foreach(line IN LISTS absent)
    string(FIND "\n${out}" "\n${line}\n" found)
    if(NOT found EQUAL -1)
        string(APPEND failures "standard output holds the line \"${line}\"\n")
    endif()
endforeach()

if(FOLDER)
    file(GLOB_RECURSE listed LIST_DIRECTORIES true RELATIVE ${FOLDER} ${FOLDER}/*)
    set(entries "")
    foreach(entry IN LISTS listed)
        if(IS_DIRECTORY ${FOLDER}/${entry})
            string(APPEND entry "/")
        endif()
        list(APPEND entries ${entry})
    endforeach()
    file(STRINGS ${CASE}.holds holds)
    list(SORT entries)
    list(SORT holds)
    if(NOT "${entries}" STREQUAL "${holds}")
        string(APPEND failures "the folder holds \"${entries}\", expected \"${holds}\"\n")
    endif()
    file(STRINGS ${CASE}.written written)
    foreach(file IN LISTS written)
        if(EXISTS ${FOLDER}/${file})
            file(READ ${FOLDER}/${file} head LIMIT 4)
            if(head STREQUAL "old")
                string(APPEND failures "${FOLDER}/${file} was not replaced\n")
            endif()
            # The signature and the little-endian version, in hexadecimal.
            set(expected_head "")
            if(file MATCHES "\\.binarycurve$")
                set(expected_head "42494e41525943555256450200")
            elseif(file MATCHES "\\.binarymesh$")
                set(expected_head "42494e4152594d4553480300")
            endif()
            if(expected_head)
                string(LENGTH ${expected_head} digits)
                math(EXPR bytes "${digits} / 2")
                file(READ ${FOLDER}/${file} head LIMIT ${bytes} HEX)
                if(NOT head STREQUAL expected_head)
                    string(APPEND failures "${FOLDER}/${file} starts with ${head}, not ${expected_head}\n")
                endif()
            endif()
            file(SIZE ${FOLDER}/${file} size)
            set(line "  ${FOLDER}/${file}: ${size} bytes")
            string(FIND "\n${out}" "\n${line}\n" found)
            if(found EQUAL -1)
                string(APPEND failures "standard output lacks the line \"${line}\"\n")
            endif()
        else()
            string(APPEND failures "no file ${FOLDER}/${file}\n")
        endif()
    endforeach()
endif()

if(failures)
    message(FATAL_ERROR "${EXAMPLE} ${args}\n${failures}"
        "--- standard output:\n${out}--- standard error:\n${err}")
endif()
