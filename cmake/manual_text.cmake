# Renders the manual page as plain text with CR LF line ends, for the
# Windows package, which has no manual-page reader; its examples are the
# ones for cmd.exe.
# Wrapped here: groff leaves example lines, reports over 80 columns, unbroken.
# Run as: cmake -DGROFF=... -DPAGE=... -DTEXT=... -P manual_text.cmake
execute_process(
  COMMAND ${GROFF} -man -Tascii -rcR=1 -rwindows=1 -P-cbou -ww ${PAGE}
  OUTPUT_VARIABLE rendered
  ERROR_VARIABLE complaints
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} cleanly:\n${complaints}")
endif()

# A line longer than a text viewer's 80 columns is broken at its last blank
# within them, and continues on the next line, indented four columns more.
set(Width 80)
set(wrapped "")
while(NOT rendered STREQUAL "")
  string(FIND "${rendered}" "\n" end)
  if(end EQUAL -1)
    set(line "${rendered}")
    set(rendered "")
  else()
    string(SUBSTRING "${rendered}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${rendered}" ${next} -1 rendered)
  endif()
  string(REGEX REPLACE "[^ ].*$" "" indentation "${line}")
  string(LENGTH "${indentation}" indented)
  string(LENGTH "${line}" length)
  while(length GREATER Width)
    math(EXPR head_length "${Width} + 1")
    string(SUBSTRING "${line}" 0 ${head_length} head)
    string(FIND "${head}" " " blank REVERSE)
    if(NOT blank GREATER indented)
      break()
    endif()
    string(SUBSTRING "${line}" 0 ${blank} piece)
    string(REGEX REPLACE " +$" "" piece "${piece}")
    string(APPEND wrapped "${piece}\n")
    math(EXPR rest_start "${blank} + 1")
    string(SUBSTRING "${line}" ${rest_start} -1 rest)
    set(line "${indentation}    ${rest}")
    string(LENGTH "${line}" length)
  endwhile()
  string(APPEND wrapped "${line}")
  if(NOT end EQUAL -1)
    string(APPEND wrapped "\n")
  endif()
endwhile()

string(REPLACE "\n" "\r\n" wrapped "${wrapped}")
file(WRITE ${TEXT} "${wrapped}")
