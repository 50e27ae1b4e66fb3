# The Debian changelog, made from CHANGELOG.md, so that the users' list of
# changes is written once. Each "## <version> (<yyyy>-<mm>-<dd>)" heading
# becomes an entry dated that day, each "- " item one of its points, and
# the lines indented by two spaces continue the item; anything else after
# the first heading is refused, so that no line is silently lost.
#
# linecopy_debian_changelog(<CHANGELOG.md> <output> <maintainer>) writes the
# output only when its text changes, and sets linecopy_latest_version in
# the caller to the version of the first entry.

find_program(LINECOPY_DATE date REQUIRED)

# "Thu, 24 Dec 2026 00:00:00 +0000" for 2026-12-24, as date -R writes it.
function(linecopy_debian_date day out)
  execute_process(COMMAND ${LINECOPY_DATE} -u -R -d ${day}
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "date cannot read the day ${day}")
  endif()
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

function(linecopy_debian_changelog markdown output maintainer)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${markdown})
  file(READ ${markdown} text)
  # A semicolon in the text would split the list of lines.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(changelog "")
  set(trailer "")
  set(latest "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      linecopy_debian_date(${CMAKE_MATCH_2} date)
      if(latest STREQUAL "")
        set(latest ${version})
      endif()
      string(APPEND changelog "${trailer}linecopy (${version}) unstable<semicolon> urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${date}\n\n")
    elseif(latest STREQUAL "")
      # The title and the words above the first entry are for the reader.
    elseif(line MATCHES "^- (.+)$")
      string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${markdown}:${number}: neither an entry's heading nor a line of "
                          "an item: ${line}")
    endif()
  endforeach()
  if(latest STREQUAL "")
    message(FATAL_ERROR "${markdown} has no entry")
  endif()
  # The last entry ends with its trailer alone, not with an empty line.
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  string(APPEND changelog "${trailer}")
  string(REPLACE "<semicolon>" ";" changelog "${changelog}")
  file(WRITE ${output}.new "${changelog}")
  configure_file(${output}.new ${output} COPYONLY)
  file(REMOVE ${output}.new)
  set(linecopy_latest_version ${latest} PARENT_SCOPE)
endfunction()
