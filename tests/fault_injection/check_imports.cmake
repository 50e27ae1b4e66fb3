# Checks the release program's imports against the sweep's reach: every
# function that it imports from the C library is made to fail by the seam
# (WRAPPED, the list the fault-injection build is linked with) or stands in
# the list of unswept calls (UNSWEPT) with its reason, and that list names
# nothing that the program no longer imports.
#
#   cmake -DNM=... -DPROGRAM=... -DPROCESSOR=... -DWRAPPED=a,b,c
#         -DUNSWEPT=unswept_calls.txt -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable NM PROGRAM PROCESSOR WRAPPED UNSWEPT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_imports.cmake needs -D${variable}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/sweep_reach.cmake)

# The functions imported from the C library, named without their version.
# Undefined symbols that are no functions are data of the C library (the
# standard streams, the stack guard); those without a version are weak
# hooks of libraries never loaded, which some processors' tables list as
# functions.
linecopy_nm_symbols(symbols "${NM}" --dynamic --undefined-only "${PROGRAM}")
set(imported "")
foreach(symbol IN LISTS symbols)
  if(symbol MATCHES "^([^@|]+)@+GLIBC_[^|]*\\|[Uw]\\|FUNC$")
    list(APPEND imported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH imported import_count)
if(import_count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} imports no functions: nm's output was not understood")
endif()

string(REPLACE "," ";" wrapped "${WRAPPED}")
linecopy_sweep_reach_problems(problems "${imported}" "${wrapped}" "${UNSWEPT}" "${PROCESSOR}")

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The sweep's reach does not match the program's imports:\n  ${text}")
endif()
message(STATUS "${import_count} imported functions, each wrapped by the seam or unswept for a reason")
