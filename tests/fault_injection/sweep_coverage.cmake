# The check over a whole fault sweep: each swept call (a list joined by
# commas) was made to fail by some case. The cases, which run in parallel,
# record the calls they made fail in directory; prefix.sweep_started clears it
# before the first, and prefix.Sweep_Fails_Every_Swept_Call reads it after
# the last (check_sweep_coverage.cmake), skipped unless every case ran.
# The cases are given the test properties that this sets in the caller's
# variable properties.
function(linecopy_sweep_coverage properties prefix swept directory)
  add_test(NAME ${prefix}.sweep_started COMMAND ${CMAKE_COMMAND} -E rm -rf ${directory})
  add_test(NAME ${prefix}.Sweep_Fails_Every_Swept_Call
    COMMAND ${CMAKE_COMMAND} -DDIRECTORY=${directory} -DSWEPT=${swept}
            -P ${PROJECT_SOURCE_DIR}/tests/fault_injection/check_sweep_coverage.cmake)
  set_tests_properties(${prefix}.sweep_started PROPERTIES FIXTURES_SETUP ${prefix}.sweep)
  set_tests_properties(${prefix}.Sweep_Fails_Every_Swept_Call PROPERTIES
    FIXTURES_CLEANUP ${prefix}.sweep
    SKIP_REGULAR_EXPRESSION "the sweep's coverage is not judged")
  set(${properties} FIXTURES_REQUIRED ${prefix}.sweep
      ENVIRONMENT_MODIFICATION "LINECOPY_SWEPT_CALLS=set:${directory}" PARENT_SCOPE)
endfunction()
