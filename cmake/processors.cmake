# The processors that the Linux side knows, one row each. What the build
# needs of a processor it reads from its row: the toolchain of a cross
# build, the hardening, the run-frame suite and the import check. What the
# code needs of it is a branch of src/platform/linux/processor.cpp, chosen
# by the compiler that the triplet names, and the decoder folder that the
# row names, which CMakeLists.txt adds; CONTRIBUTING.md lists everything
# else that a new processor needs.
#
#   name        what the presets set LINECOPY_PROCESSOR to, which the cross
#               toolchain makes CMAKE_SYSTEM_PROCESSOR; the native row's is
#               what CMake reports for this machine (x86_64). The tag of
#               tests/fault_injection/unswept_calls.txt too
#   triplet     Debian's triplet of its cross compiler, whose sysroot is
#               /usr/<triplet>
#   runs        how its programs run on an x86-64 machine: native; loader,
#               natively through the sysroot's own loader, so that no
#               library of the host's is needed; or the qemu-user program
#               that emulates it
#   cases       its folder in tests/run_frame/, whose CMakeLists.txt adds
#               the faults of its own instructions to the run-frame suite
#   decoder     its folder in src/platform/linux/ of the decoder of its
#               faulting instructions, or - where processor.cpp distinguishes
#               its faults without one; it must be the family that the
#               triplet's compiler builds for, whose branch processor.cpp
#               takes
#   protection  the control-flow protection that its compiler accepts, or -
#
# Each row sets linecopy_<name>_<column> and adds the name to
# linecopy_processors, in the scope that includes this file.
macro(linecopy_processor name triplet runs cases decoder protection)
  # A second row of the same name would silently replace the first.
  # IN_LIST would need a policy that cmake -P, which the style stage reads
  # the rows with, leaves unset.
  list(FIND linecopy_processors ${name} linecopy_row)
  if(NOT linecopy_row EQUAL -1)
    message(FATAL_ERROR "Two rows of cmake/processors.cmake name the processor ${name}")
  endif()
  list(APPEND linecopy_processors ${name})
  set(linecopy_${name}_triplet ${triplet})
  set(linecopy_${name}_runs ${runs})
  set(linecopy_${name}_cases ${cases})
  set(linecopy_${name}_decoder ${decoder})
  set(linecopy_${name}_protection ${protection})
endmacro()

set(linecopy_processors "")
#                  name      triplet                  runs           cases     decoder   protection
linecopy_processor(x86_64    x86_64-linux-gnu         native         x86       x86       -fcf-protection)
linecopy_processor(i686      i686-linux-gnu           loader         x86       x86       -fcf-protection)
linecopy_processor(aarch64   aarch64-linux-gnu        qemu-aarch64   aarch64   aarch64   -mbranch-protection=standard)
linecopy_processor(s390x     s390x-linux-gnu          qemu-s390x     s390x     -         -)
linecopy_processor(riscv64   riscv64-linux-gnu        qemu-riscv64   riscv64   -         -)
linecopy_processor(mips64el  mips64el-linux-gnuabi64  qemu-mips64el  mips64el  -         -)
linecopy_processor(ppc64le   powerpc64le-linux-gnu    qemu-ppc64le   -         -         -)
linecopy_processor(arm       arm-linux-gnueabihf      qemu-arm       -         -         -)
