# Renders the manual page as plain text with CR LF line ends, for the
# Windows package, which has no manual-page reader.
# Run as: cmake -DGROFF=... -DPAGE=... -DTEXT=... -P manual_text.cmake
execute_process(
  COMMAND ${GROFF} -man -Tascii -rcR=1 -P-cbou -ww ${PAGE}
  OUTPUT_VARIABLE rendered
  ERROR_VARIABLE complaints
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} cleanly:\n${complaints}")
endif()
string(REPLACE "\n" "\r\n" rendered "${rendered}")
file(WRITE ${TEXT} "${rendered}")
