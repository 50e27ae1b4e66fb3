# The table of processors with a second row of a name it already has: the
# second row would replace the first, so reading the table must fail on it.
include(${ROWS})
linecopy_processor(riscv64 riscv64-linux-gnu qemu-riscv64 riscv64 - -)
