# aarch64 decodes the instruction that only the kernel may run, which Linux
# reports as an illegal one. Ordinary loads are never checked for alignment
# (the kernel leaves SCTLR_EL1.A off, and user code cannot turn it on), and
# no integer division faults (by zero it gives 0), so generic/ serves both.
set(linecopy_aarch64_own instruction_address.cpp privileged_instruction.cpp)
set(linecopy_aarch64_generic alignment_check.cpp integer_division.cpp)
