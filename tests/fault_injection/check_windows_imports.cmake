# Holds linecopy.exe's own objects to the Windows sweep's reach: every
# function that they take from outside (the C runtime, the system, the C++
# runtime) is made to fail by the seam (SWEPT, the calls that
# windows_calls.cmake names) or stands in the list of unswept calls
# (UNSWEPT) with its reason; and neither list names a function that the
# objects no longer call. The executable's import table cannot tell: the
# runtimes linked into it import for themselves.
#
#   cmake -DNM=... -DOBJECTS=list-file -DSWEPT=a,b,c
#         -DUNSWEPT=unswept_windows_calls.txt -P check_windows_imports.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable NM OBJECTS SWEPT UNSWEPT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_windows_imports.cmake needs -D${variable}=...")
  endif()
endforeach()

file(STRINGS "${OBJECTS}" objects REGEX "\\.(obj|a)$")
if(NOT objects)
  message(FATAL_ERROR "${OBJECTS} names no objects")
endif()

# What the objects leave undefined, less what one of them defines; a call
# through an __imp_ pointer goes by the function's name.
execute_process(COMMAND "${NM}" --undefined-only --format=posix ${objects}
  OUTPUT_VARIABLE undefined_text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read the objects")
endif()
execute_process(COMMAND "${NM}" --defined-only --format=posix ${objects}
  OUTPUT_VARIABLE defined_text)
string(REGEX MATCHALL "(^|\n)[^ \n:]+ [A-Za-z]" defined_lines "${defined_text}")
set(defined "")
foreach(line IN LISTS defined_lines)
  string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" symbol "${line}")
  list(APPEND defined "${symbol}")
endforeach()
string(REGEX MATCHALL "(^|\n)[^ \n:]+ U" undefined_lines "${undefined_text}")
set(called "")
foreach(line IN LISTS undefined_lines)
  string(REGEX REPLACE "^\n?([^ ]+) U" "\\1" symbol "${line}")
  if(symbol IN_LIST defined)
    continue()
  endif()
  string(REGEX REPLACE "^__imp_" "" name "${symbol}")
  list(APPEND called "${name}")
endforeach()
list(REMOVE_DUPLICATES called)
list(LENGTH called call_count)
if(call_count EQUAL 0)
  message(FATAL_ERROR "the objects call nothing: ${NM}'s output was not understood")
endif()

string(REPLACE "," ";" swept "${SWEPT}")
include(${CMAKE_CURRENT_LIST_DIR}/sweep_reach.cmake)
linecopy_sweep_reach_problems(problems "${called}" "${swept}" "${UNSWEPT}" "")
# The seam names its calls itself, so one that the program gave up shows.
foreach(name IN LISTS swept)
  if(NOT name IN_LIST called)
    list(APPEND problems "${name} is swept by the seam, but the program does not call it")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The sweep's reach does not match the program's calls:\n  ${text}")
endif()
message(STATUS "${call_count} functions called, each swept by the seam or unswept for a reason")
