# mips64el reads only the faulting instruction's address of its own; its
# faults are told apart by the kernel's signal codes.
set(linecopy_mips64el_own instruction_address.cpp)
set(linecopy_mips64el_generic alignment_check.cpp integer_division.cpp privileged_instruction.cpp)
