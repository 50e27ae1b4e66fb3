# riscv64 reads only the faulting instruction's address of its own; its
# faults are told apart by the kernel's signal codes.
set(linecopy_riscv64_own instruction_address.cpp)
set(linecopy_riscv64_generic alignment_check.cpp integer_division.cpp privileged_instruction.cpp)
