# Installing and packaging. `cmake --install` puts the program in bin/ and
# its manual page in share/man/man1/; `cpack` makes a Debian package from a
# native build and a .zip from the Windows one, which holds linecopy.exe and
# the manual as a text file side by side.
include(GNUInstallDirs)

if(WIN32)
  find_program(LINECOPY_GROFF groff REQUIRED)
  set(manual_page ${PROJECT_SOURCE_DIR}/doc/linecopy.1)
  set(manual_text ${PROJECT_BINARY_DIR}/linecopy.txt)
  add_custom_command(
    OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${LINECOPY_GROFF} -DPAGE=${manual_page}
            -DTEXT=${manual_text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${manual_page} ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    VERBATIM)
  add_custom_target(manual_text ALL DEPENDS ${manual_text})

  install(TARGETS linecopy RUNTIME DESTINATION .)
  install(FILES ${manual_text} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS linecopy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/linecopy.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME linecopy)
set(CPACK_PACKAGE_VENDOR "linecopy maintainers")
set(CPACK_PACKAGE_CONTACT "linecopy maintainers <maintainers@linecopy.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "copy input.txt to output.txt and to standard output, line by line")
set(CPACK_PACKAGE_DESCRIPTION
    "linecopy reads input.txt in the current directory one line at a time and
writes each line, with a line terminator, to output.txt there and then to
standard output. It takes no arguments and reads no settings. Any failure
ends it with a two-line report on standard error and exit status 1.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries the program links against, as dpkg-shlibdeps names
# them with their least versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
