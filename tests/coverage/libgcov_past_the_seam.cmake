# The coverage build writes its counts through libgcov, whose calls must
# reach the C library past the fault-injection seam, neither counted nor
# made to fail: a copy of it whose calls of the wrapped functions are bound
# to their real names (__real_X), which --wrap does not redirect. Linked into
# the seam's program, before the compiler's own libgcov.
function(linecopy_link_libgcov_past_the_seam target)
  if(NOT LINECOPY_COVERAGE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcov.a
    OUTPUT_VARIABLE libgcov OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(renames "")
  foreach(symbol IN LISTS ARGN)
    list(APPEND renames --redefine-sym ${symbol}=__real_${symbol})
  endforeach()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/libgcov_past_the_seam.a)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_OBJCOPY} ${renames} ${libgcov} ${copy}
    DEPENDS ${libgcov} VERBATIM)
  add_custom_target(${target}_libgcov DEPENDS ${copy})
  add_dependencies(${target} ${target}_libgcov)
  target_link_libraries(${target} PRIVATE ${copy})
endfunction()
