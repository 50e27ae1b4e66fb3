# The logs of memcheck's runs of the program, one per run.
# Run as: cmake -DLOGS=<folder> -DSTEP=clear|check -P logs.cmake
# clear: empties the folder. check: fails, showing what memcheck reported,
# when any log holds something.
if(STEP STREQUAL "clear")
  file(REMOVE_RECURSE ${LOGS})
  file(MAKE_DIRECTORY ${LOGS})
  return()
endif()

file(GLOB logs ${LOGS}/*.log)
set(findings "")
foreach(log IN LISTS logs)
  file(SIZE ${log} size)
  if(size GREATER 0)
    file(READ ${log} found)
    string(APPEND findings "${found}")
  endif()
endforeach()
if(NOT findings STREQUAL "")
  message(FATAL_ERROR "memcheck reported:\n${findings}")
endif()
list(LENGTH logs runs)
message("memcheck: ${runs} runs of the program, no findings")
