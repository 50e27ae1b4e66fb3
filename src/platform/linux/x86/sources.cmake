# x86-64 and 32-bit x86: one decoder of instructions, told the mode, and
# the state of a fault read from the context of each mode by a file of its
# own. Nothing comes from generic/.
set(linecopy_x86_64_own alignment_check.cpp fault_state_64.cpp instruction.cpp
  instruction_address.cpp integer_division.cpp privileged_instruction.cpp)
set(linecopy_x86_64_generic)
set(linecopy_i686_own alignment_check.cpp fault_state_32.cpp instruction.cpp
  instruction_address.cpp integer_division.cpp privileged_instruction.cpp)
set(linecopy_i686_generic)
