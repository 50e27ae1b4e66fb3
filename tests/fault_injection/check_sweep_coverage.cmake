# Holds the Windows sweep to the import check's swept calls: each swept
# call was made to fail by some case of the sweep. Each case leaves the
# calls it made fail in a file of DIRECTORY; this runs after them all.
#
#   cmake -DDIRECTORY=... -DSWEPT=a,b,c -P check_sweep_coverage.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB records "${DIRECTORY}/*.txt")
if(NOT records)
  message(FATAL_ERROR "no case of the sweep left a record in ${DIRECTORY}")
endif()
set(failed "")
foreach(record IN LISTS records)
  file(STRINGS "${record}" calls)
  list(APPEND failed ${calls})
endforeach()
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
