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
file(STRINGS "${UNSWEPT}" entries)
set(unswept "")
set(problems "")
foreach(entry IN LISTS entries)
  if(entry STREQUAL "" OR entry MATCHES "^#")
    continue()
  endif()
  if(NOT entry MATCHES "^([A-Za-z0-9_]+)( \\[([a-z0-9_,]+)\\])?: ([^ ].*)$")
    list(APPEND problems "unswept list: \"${entry}\" is no \"name [processors]: reason\"")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" processors "${CMAKE_MATCH_3}")
  if(processors AND NOT PROCESSOR IN_LIST processors)
    continue()
  endif()
  list(APPEND unswept "${name}")
  if(name IN_LIST wrapped)
    list(APPEND problems "${name} is wrapped by the seam and yet in the unswept list")
  endif()
  if(NOT name IN_LIST imported)
    list(APPEND problems "${name} is in the unswept list, but the program does not import it")
  endif()
endforeach()

foreach(name IN LISTS imported)
  if(NOT name IN_LIST wrapped AND NOT name IN_LIST unswept)
    list(APPEND problems
      "${name} is imported, but neither wrapped by the seam nor in the unswept list with a reason")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The sweep's reach does not match the program's imports:\n  ${text}")
endif()
message(STATUS "${import_count} imported functions, each wrapped by the seam or unswept for a reason")
