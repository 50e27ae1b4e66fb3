# The Linux release build is hardened the way Debian builds its packages:
# the protections that `dpkg-buildflags` gives with every hardening feature
# on (stack protector, fortified C library calls, read-only relocations bound
# at start-up, position-independent executable), and the stack-clash and
# control-flow protections that it adds from dpkg 1.22 on, where the
# processor has them. Other build types stay as they are, so that the
# debugger and the sanitizers see the code as written.
#
# The release program also links the C++ runtime and libgcc statically: a
# run over a small file is mostly start-up, and loading and relocating
# libstdc++, libm and libgcc_s cost more than the copy itself. Only the C
# library stays shared. Its frames are therefore never unwound by the
# program's unwinder: a fault in the C library's code is reported where it
# happened.
if(WIN32 OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

include(CheckPIESupported)
include(CheckCXXCompilerFlag)
check_pie_supported(LANGUAGES CXX)

# Control-flow protection is the processor's own, and its row says which
# kinds the compiler accepts: indirect-branch tracking and the shadow stack
# on x86, branch target identification and return address signing on aarch64;
# other processors have none that the compiler offers. The x86 program is
# compiled for both but not marked for them as a whole: nothing here shows
# its fault path under an enforcing shadow stack. Stack-clash protection is
# not offered for every processor, so it is enabled where the compiler
# accepts it.
set(linecopy_processor_protection ${linecopy_${linecopy_processor}_protection})
list(REMOVE_ITEM linecopy_processor_protection -)
check_cxx_compiler_flag(-fstack-clash-protection LINECOPY_HAS_STACK_CLASH_PROTECTION)
if(LINECOPY_HAS_STACK_CLASH_PROTECTION)
  list(APPEND linecopy_processor_protection -fstack-clash-protection)
endif()

foreach(target IN LISTS linecopy_program_targets)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
  target_compile_options(${target} PRIVATE
    -fstack-protector-strong ${linecopy_processor_protection} -Wformat -Werror=format-security)
endforeach()

# Programs that test the run frame link as the program does, so that a
# fault unwinds through the same unwinder.
set(linecopy_program_link_options -Wl,-z,relro -Wl,-z,now -static-libstdc++ -static-libgcc)
target_link_options(linecopy PRIVATE ${linecopy_program_link_options})
