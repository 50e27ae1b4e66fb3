# The processor's part of the platform layer, chosen by its row in
# processors.cmake: the sources that its folder's sources.cmake names as its
# own, and the parts it takes from generic/ (all of them, for a processor
# without a folder). Every row's lists are read, so that configuring fails
# on a file that a list names and that is not there, and on a source of a
# processor's folder that no list names.
set(linecopy_linux_sources ${PROJECT_SOURCE_DIR}/src/platform/linux)
include(${linecopy_linux_sources}/generic/sources.cmake)

set(linecopy_named_sources "")
foreach(processor IN LISTS linecopy_processors)
  set(folder ${linecopy_${processor}_folder})
  if(folder STREQUAL "generic")
    set(own "")
    set(generic ${linecopy_generic_parts})
  else()
    include(${linecopy_linux_sources}/${folder}/sources.cmake)
    set(own ${linecopy_${processor}_own})
    set(generic ${linecopy_${processor}_generic})
  endif()
  set(linecopy_${processor}_sources "")
  foreach(file IN LISTS own)
    list(APPEND linecopy_${processor}_sources ${folder}/${file})
  endforeach()
  foreach(file IN LISTS generic)
    if(NOT file IN_LIST linecopy_generic_parts)
      message(FATAL_ERROR "${folder}/sources.cmake takes generic/${file}, which generic/sources.cmake does not offer")
    endif()
    list(APPEND linecopy_${processor}_sources generic/${file})
  endforeach()
  foreach(source IN LISTS linecopy_${processor}_sources)
    if(NOT EXISTS ${linecopy_linux_sources}/${source})
      message(FATAL_ERROR "The sources of ${processor} name src/platform/linux/${source}, which is not there")
    endif()
  endforeach()
  list(APPEND linecopy_named_sources ${linecopy_${processor}_sources})
endforeach()

# Globbed for the check alone, again at every build, so that a file added
# or left over is found without configuring anew.
file(GLOB linecopy_folder_sources CONFIGURE_DEPENDS RELATIVE ${linecopy_linux_sources}
  ${linecopy_linux_sources}/*/*.cpp)
foreach(source IN LISTS linecopy_folder_sources)
  if(NOT source IN_LIST linecopy_named_sources)
    message(FATAL_ERROR "src/platform/linux/${source} is built for no processor: name it in its folder's sources.cmake, or remove it")
  endif()
endforeach()

if(NOT CMAKE_SYSTEM_PROCESSOR IN_LIST linecopy_processors)
  message(FATAL_ERROR "The processor ${CMAKE_SYSTEM_PROCESSOR} has no row in cmake/processors.cmake")
endif()
set(linecopy_processor ${CMAKE_SYSTEM_PROCESSOR})
list(TRANSFORM linecopy_${linecopy_processor}_sources PREPEND src/platform/linux/
  OUTPUT_VARIABLE linecopy_processor_sources)
