# Holds the release program's imports to the sweep's reach: every function
# that it takes from the C library is made to fail by the seam (WRAPPED,
# the list the fault-injection build is linked with) or stands in the list
# of unswept calls (UNSWEPT) with its reason, and that list names nothing
# that the program no longer imports.
#
#   cmake -DREADELF=... -DPROGRAM=... -DPROCESSOR=... -DWRAPPED=a,b,c
#         -DUNSWEPT=unswept_calls.txt -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable READELF PROGRAM PROCESSOR WRAPPED UNSWEPT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_imports.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND "${READELF}" --dyn-syms --wide "${PROGRAM}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()

# The functions taken from the C library, named without their version.
# Undefined symbols that are no functions are data of the C library (the
# standard streams, the stack guard); those without a version are weak
# hooks of libraries never loaded, which some processors' tables list as
# functions. ppc64el's
# readelf puts a function's local entry point before its section.
set(imported "")
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line IN LISTS lines)
  if(line MATCHES
     "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +FUNC +[A-Z]+ +[A-Z]+ +(\\[<localentry>: [0-9]+\\] +)?UND +([^ @]+)@+GLIBC_")
    list(APPEND imported "${CMAKE_MATCH_2}")
  endif()
endforeach()
list(LENGTH imported import_count)
if(import_count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} imports no functions: the symbol table was not understood")
endif()

string(REPLACE "," ";" wrapped "${WRAPPED}")
include(${CMAKE_CURRENT_LIST_DIR}/sweep_reach.cmake)
linecopy_sweep_reach_problems(problems "${imported}" "${wrapped}" "${UNSWEPT}" "${PROCESSOR}")

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The sweep's reach does not match the program's imports:\n  ${text}")
endif()
message(STATUS "${import_count} imported functions, each wrapped by the seam or unswept for a reason")
