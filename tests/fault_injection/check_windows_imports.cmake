# Checks linecopy.exe's own objects against the Windows sweep's reach: every
# external function that they call (the C runtime, the system, the C++
# runtime) is made to fail by the seam (SWEPT, the calls that
# windows_calls.cmake names) or stands in the list of unswept calls
# (UNSWEPT) with its reason; and neither list names a function that the
# objects no longer call. The executable's import table cannot distinguish
# them: the runtimes linked into it have imports of their own.
#
#   cmake -DNM=... -DOBJECTS=list-file -DSWEPT=a,b,c
#         -DUNSWEPT=unswept_windows_calls.txt -P check_windows_imports.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable NM OBJECTS SWEPT UNSWEPT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_windows_imports.cmake needs -D${variable}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/sweep_reach.cmake)

file(STRINGS "${OBJECTS}" objects REGEX "\\.(obj|a)$")
if(NOT objects)
  message(FATAL_ERROR "${OBJECTS} names no objects")
endif()

# What the objects leave undefined, less what one of them defines; a call
# through an __imp_ pointer goes by the function's name.
linecopy_nm_symbols(defined_symbols "${NM}" --defined-only ${objects})
set(defined "")
foreach(symbol IN LISTS defined_symbols)
  string(REGEX REPLACE "\\|.*" "" name "${symbol}")
  list(APPEND defined "${name}")
endforeach()
linecopy_nm_symbols(undefined_symbols "${NM}" --undefined-only ${objects})
set(called "")
foreach(symbol IN LISTS undefined_symbols)
  if(NOT symbol MATCHES "^([^|]+)\\|U\\|")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name IN_LIST defined)
    continue()
  endif()
  string(REGEX REPLACE "^__imp_" "" name "${name}")
  list(APPEND called "${name}")
endforeach()
list(REMOVE_DUPLICATES called)
list(LENGTH called call_count)
if(call_count EQUAL 0)
  message(FATAL_ERROR "the objects call nothing: nm's output was not understood")
endif()

string(REPLACE "," ";" swept "${SWEPT}")
linecopy_sweep_reach_problems(problems "${called}" "${swept}" "${UNSWEPT}" "")
# The seam lists its calls itself, so one that the program no longer makes
# is reported.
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
