# What the Linux and the Windows import checks share: the symbols as nm
# lists them, and the functions that a program imports (taken)
# against the sweep's reach.

# The symbols that "<nm> --format=sysv <argument>..." lists, each as
# "<name>|<class>|<type>": the class is nm's letter (U for undefined), the
# type an ELF symbol's (FUNC, OBJECT); sysv is nm's one format that names
# the type.
function(linecopy_nm_symbols symbols nm)
  execute_process(COMMAND "${nm}" --format=sysv ${ARGN}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${nm} could not read ${ARGN}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ |]+) *\\|[^|]*\\| +([A-Za-z]) +\\| *([A-Za-z_]*)\\|")
      list(APPEND found "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
    endif()
  endforeach()
  set(${symbols} "${found}" PARENT_SCOPE)
endfunction()

# Each function that the program imports is made to fail by the seam
# (swept) or stands in the list of unswept calls (unswept_file) with its
# reason, and that list names nothing that the program no longer imports.
# An entry "name [tag,...]: reason" applies only to the tags listed; a
# check without a tag ("") considers only untagged entries.
# Sets problems in the caller's scope, one line each.
function(linecopy_sweep_reach_problems problems taken swept unswept_file tag)
  file(STRINGS "${unswept_file}" entries)
  set(unswept "")
  set(found "")
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "" OR entry MATCHES "^#")
      continue()
    endif()
    if(NOT entry MATCHES "^([A-Za-z0-9_]+)( \\[([a-z0-9_,]+)\\])?: ([^ ].*)$")
      list(APPEND found "unswept list: \"${entry}\" is no \"name [tags]: reason\"")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" tags "${CMAKE_MATCH_3}")
    if(tags AND NOT tag IN_LIST tags)
      continue()
    endif()
    list(APPEND unswept "${name}")
    if(name IN_LIST swept)
      list(APPEND found "${name} is swept by the seam and yet in the unswept list")
    endif()
    if(NOT name IN_LIST taken)
      list(APPEND found "${name} is in the unswept list, but the program does not take it")
    endif()
  endforeach()
  foreach(name IN LISTS taken)
    if(NOT name IN_LIST swept AND NOT name IN_LIST unswept)
      list(APPEND found
        "${name} is taken, but neither swept by the seam nor in the unswept list with a reason")
    endif()
  endforeach()
  set(${problems} "${found}" PARENT_SCOPE)
endfunction()
