# Checks a fault sweep against its swept calls: each swept call was made to
# fail by some case of the sweep. Each case leaves a file in DIRECTORY named
# after it, which names every case of the sweep ("cases a b c") and the
# calls that the case made fail ("failed fgets"); this runs after them all.
# Only the whole sweep can be checked so: when some case left no record, as
# in a run of one case alone, the check says which and is skipped.
#
#   cmake -DDIRECTORY=... -DSWEPT=a,b,c -P check_sweep_coverage.cmake
cmake_minimum_required(VERSION 3.25)

# What the test's SKIP_REGULAR_EXPRESSION matches.
set(not_judged "the sweep's coverage is not judged")

file(GLOB records "${DIRECTORY}/*.txt")
if(NOT records)
  message(STATUS "no case of the sweep ran: ${not_judged}")
  return()
endif()
set(cases "")
set(ran "")
set(failed "")
foreach(record IN LISTS records)
  get_filename_component(case "${record}" NAME_WE)
  list(APPEND ran "${case}")
  file(STRINGS "${record}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^cases (.*)$")
      string(REPLACE " " ";" named "${CMAKE_MATCH_1}")
      list(APPEND cases ${named})
    elseif(line MATCHES "^failed (.+)$")
      list(APPEND failed "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${record}: \"${line}\" is no line of a sweep's record")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES cases)
set(not_ran ${cases})
list(REMOVE_ITEM not_ran ${ran})
if(not_ran)
  list(LENGTH cases all)
  list(LENGTH ran some)
  list(JOIN not_ran ", " text)
  message(STATUS "${some} of the sweep's ${all} cases ran; no record of ${text}: ${not_judged}")
  return()
endif()

string(REPLACE "," ";" swept "${SWEPT}")
set(missed "")
foreach(call IN LISTS swept)
  if(NOT call IN_LIST failed)
    list(APPEND missed "${call}")
  endif()
endforeach()
if(missed)
  list(JOIN missed ", " text)
  message(FATAL_ERROR "no case of the sweep made these swept calls fail: ${text}")
endif()
list(LENGTH swept count)
message(STATUS "each of the ${count} swept calls was made to fail")
