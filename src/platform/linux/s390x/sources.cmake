# s390x reads only the faulting instruction's address of its own; its
# faults are told apart by the kernel's signal codes.
set(linecopy_s390x_own instruction_address.cpp)
set(linecopy_s390x_generic alignment_check.cpp integer_division.cpp privileged_instruction.cpp)
