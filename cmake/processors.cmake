# The processors that the Linux side knows, one row each. Everything that
# depends on the processor reads its row: the toolchain of a cross build,
# the sources of the platform layer, the hardening, the run-frame suite and
# the import check.
#
#   name        the processor as CMAKE_SYSTEM_PROCESSOR names it; the tag of
#               tests/fault_injection/unswept_calls.txt too
#   triplet     Debian's triplet of its cross compiler, whose sysroot is
#               /usr/<triplet>
#   runs        how its programs run on an x86-64 machine: native; loader,
#               natively through the sysroot's own loader, so that no
#               library of the host's is needed; or the qemu-user program
#               that emulates it
#   folder      its folder in src/platform/linux/, whose sources.cmake
#               lists what it builds there and takes from generic/ (generic
#               for a processor that has no folder)
#   cases       its folder in tests/run_frame/, whose CMakeLists.txt adds
#               the faults of its own instructions to the run-frame suite
#   resumes     YES where a fault handler that returns goes back to the
#               faulting instruction, which then faults again; NO where the
#               processor may go on behind it (s390x, after a refused
#               instruction), or where nobody has looked
#   protection  the control-flow protection that its compiler takes, or -
#
# Each row sets linecopy_<name>_<column> and adds the name to
# linecopy_processors, in the scope that includes this file.
macro(linecopy_processor name triplet runs folder cases resumes protection)
  list(APPEND linecopy_processors ${name})
  set(linecopy_${name}_triplet ${triplet})
  set(linecopy_${name}_runs ${runs})
  set(linecopy_${name}_folder ${folder})
  set(linecopy_${name}_cases ${cases})
  set(linecopy_${name}_resumes ${resumes})
  set(linecopy_${name}_protection ${protection})
endmacro()

set(linecopy_processors "")
#                  name      triplet                  runs           folder   cases     resumes protection
linecopy_processor(x86_64    x86_64-linux-gnu         native         x86      x86       YES     -fcf-protection)
linecopy_processor(i686      i686-linux-gnu           loader         x86      x86       YES     -fcf-protection)
linecopy_processor(aarch64   aarch64-linux-gnu        qemu-aarch64   aarch64  aarch64   YES     -mbranch-protection=standard)
linecopy_processor(s390x     s390x-linux-gnu          qemu-s390x     s390x    s390x     NO      -)
linecopy_processor(riscv64   riscv64-linux-gnu        qemu-riscv64   riscv64  riscv64   NO      -)
linecopy_processor(mips64el  mips64el-linux-gnuabi64  qemu-mips64el  mips64el mips64el  NO      -)
linecopy_processor(ppc64le   powerpc64le-linux-gnu    qemu-ppc64le   generic  -         NO      -)
linecopy_processor(arm       arm-linux-gnueabihf      qemu-arm       generic  -         NO      -)
