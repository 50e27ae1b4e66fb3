# The table of processors with a second row of a name that it has: the
# second row would take the place of the first, so the table must refuse
# it when it is read.
include(${ROWS})
linecopy_processor(riscv64 riscv64-linux-gnu qemu-riscv64 riscv64 -)
