// x86 reports an instruction that only the kernel may run as a
// general-protection fault, as it does a bad data access, so the instruction
// itself distinguishes the two. Only the opcode is decoded: every instruction
// of the opcodes below raises a general-protection fault in user mode only
// because of the privilege it needs.
#include <algorithm>
#include <array>

#include "platform/linux/x86/fault_state.h"
#include "platform/linux/x86/instruction.h"

namespace platform::x86 {

namespace {

constexpr unsigned char Two_Byte_Escape = 0x0F;

// hlt, cli, sti, and the port accesses in, out, ins, outs.
bool Is_Privileged_One_Byte(unsigned char opcode) {
  return opcode == 0xF4 || opcode == 0xFA || opcode == 0xFB || (opcode >= 0xE4 && opcode <= 0xE7) ||
         (opcode >= 0xEC && opcode <= 0xEF) || (opcode >= 0x6C && opcode <= 0x6F);
}

// The descriptor-table and system groups (0F 00, 0F 01), clts, sysret,
// invd, wbinvd, moves to and from control and debug registers, wrmsr,
// rdmsr, sysexit; and rdtsc, rdpmc, which fault only where they are
// reserved to the kernel.
bool Is_Privileged_Two_Byte(unsigned char opcode) {
  constexpr std::array<unsigned char, 15> Privileged = {
      0x00, 0x01, 0x06, 0x07, 0x08, 0x09, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33, 0x35};
  return std::ranges::find(Privileged, opcode) != Privileged.end();
}

}  // namespace

bool Is_Privileged(std::uintptr_t address, Mode mode) {
  Instruction_Bytes code(address);
  Take_Prefixes(code, mode);
  const std::optional<unsigned char> opcode = code.Take();
  if (!opcode) return false;
  if (*opcode != Two_Byte_Escape) return Is_Privileged_One_Byte(*opcode);
  const std::optional<unsigned char> second = code.Take();
  return second && Is_Privileged_Two_Byte(*second);
}

}  // namespace platform::x86
