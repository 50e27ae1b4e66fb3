# Every part that a processor can take from here, and all that a processor
# without a folder of its own builds: faults told apart by the kernel's
# signal codes alone, no instruction decoded, no fault context read.
set(linecopy_generic_parts alignment_check.cpp instruction_address.cpp integer_division.cpp
  privileged_instruction.cpp)
