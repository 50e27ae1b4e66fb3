# Installing and packaging. `cmake --install` puts the program in bin/, its
# manual page in share/man/man1/ and, on Linux, the copyright and changelog
# in share/doc/linecopy/; `cpack` makes a Debian package from a native build
# and a .zip from the Windows one, which contains linecopy.exe, the manual as a
# text file, a README for its users and the licence side by side.
#
# The version is the project's: the manual page, the Windows version
# resource and both packages take it from there, and the latest entry of
# CHANGELOG.md, from which the Debian changelog is made, must name it.
include(GNUInstallDirs)
# Who answers for the packages: the Debian package's maintainer, and the
# signature of each entry of its changelog.
set(linecopy_maintainer "linecopy authors <maintainers@linecopy.invalid>")
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)

# The page names the version itself, so that it reads right from the source
# tree too (man -l doc/linecopy.1).
set(manual_page ${PROJECT_BINARY_DIR}/linecopy.1)
configure_file(doc/linecopy.1 ${manual_page} COPYONLY)
file(STRINGS doc/linecopy.1 manual_title REGEX "^\\.TH ")
if(NOT manual_title MATCHES " \"linecopy ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "doc/linecopy.1 names another version than the project's, "
                      "${PROJECT_VERSION}: ${manual_title}")
endif()

if(WIN32)
  enable_language(RC)
  configure_file(packaging/linecopy.rc.in ${PROJECT_BINARY_DIR}/linecopy.rc @ONLY)
  target_sources(linecopy PRIVATE ${PROJECT_BINARY_DIR}/linecopy.rc)

  find_program(LINECOPY_GROFF groff REQUIRED)
  set(manual_text ${PROJECT_BINARY_DIR}/linecopy.txt)
  add_custom_command(
    OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${LINECOPY_GROFF} -DPAGE=${manual_page}
            -DTEXT=${manual_text} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${manual_page} ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    VERBATIM)
  add_custom_target(package_texts ALL DEPENDS ${manual_text})
  # The README of the .zip is for the Windows user, not for the developers:
  # what the program does, how to run it, its exit status, the manual. It
  # and the licence have CR LF line ends, which Windows's readers expect;
  # the licence contains no @name@ for configure_file to replace.
  set(readme_text ${PROJECT_BINARY_DIR}/README.txt)
  set(license_text ${PROJECT_BINARY_DIR}/LICENSE.txt)
  configure_file(packaging/README-windows.txt.in ${readme_text} @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${license_text} @ONLY NEWLINE_STYLE CRLF)

  install(TARGETS linecopy RUNTIME DESTINATION .)
  install(FILES ${manual_text} ${readme_text} ${license_text} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  # Debian's policy: the manual page and the changelog compressed with
  # gzip -9, without a name or time inside; the licence as a copyright file
  # in the machine-readable format, whose licence paragraph is LICENSE.
  # The changelog is made from the users' CHANGELOG.md.
  include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
  linecopy_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog
                            "${linecopy_maintainer}")
  if(NOT linecopy_latest_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's latest entry is for version ${linecopy_latest_version}, "
                        "the project's version is ${PROJECT_VERSION}")
  endif()

  # In the copyright file, each line of the licence is indented by a space
  # and an empty line is a lone full stop.
  file(READ LICENSE license)
  string(STRIP "${license}" license)
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " LINECOPY_LICENSE_TEXT " ${license}")
  configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

  find_program(LINECOPY_GZIP gzip REQUIRED)
  set(compressed)
  foreach(file IN ITEMS ${manual_page} ${PROJECT_BINARY_DIR}/changelog)
    add_custom_command(
      OUTPUT ${file}.gz
      COMMAND ${LINECOPY_GZIP} -9 --no-name --keep --force ${file}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND compressed ${file}.gz)
  endforeach()
  add_custom_target(package_texts ALL DEPENDS ${compressed})

  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/linecopy)
  install(TARGETS linecopy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install also drops the compilers' version notes (.comment),
  # as Debian's own packages do: nothing reads them at run time.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
        \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/linecopy
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES ${manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${doc_dir})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME linecopy)
set(CPACK_PACKAGE_VENDOR "the linecopy authors")
set(CPACK_PACKAGE_CONTACT "${linecopy_maintainer}")
include(${CMAKE_CURRENT_LIST_DIR}/package_description.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries the program links against, as dpkg-shlibdeps names
# them with their minimum versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Without it, CPack writes each value into CPackConfig.cmake unquoted, and
# the description's quotation marks end up splitting it into a list.
set(CPACK_VERBATIM_VARIABLES YES)
include(CPack)
