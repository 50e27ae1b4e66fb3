// x86-64 reports an instruction that only the kernel may run as a
// general-protection fault, as it does a bad data access, so the
// instruction itself tells the two apart. Only the opcode is decoded:
// prefixes are skipped, and every instruction of the opcodes below raises a
// general-protection fault in user mode only because of the privilege it
// needs.
#include <algorithm>
#include <array>
#include <span>

#include "platform/linux/memory_probe.h"
#include "platform/linux/processor.h"

namespace platform {

namespace {

constexpr std::size_t Longest_Instruction = 15;
constexpr unsigned char Two_Byte_Escape = 0x0F;

bool Is_Prefix(unsigned char byte) {
  constexpr std::array<unsigned char, 11> Legacy = {0xF0, 0xF2, 0xF3, 0x2E, 0x36, 0x3E,
                                                    0x26, 0x64, 0x65, 0x66, 0x67};
  const bool rex = (byte & 0xF0) == 0x40;
  return rex || std::ranges::find(Legacy, byte) != Legacy.end();
}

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

bool Is_Privileged_Instruction(std::uintptr_t address) {
  std::array<unsigned char, Longest_Instruction> bytes;
  const std::span<unsigned char> code(bytes.data(), Copy_Readable(address, bytes));
  const auto opcode = std::ranges::find_if_not(code, Is_Prefix);
  if (opcode == code.end()) return false;
  if (*opcode != Two_Byte_Escape) return Is_Privileged_One_Byte(*opcode);
  return opcode + 1 != code.end() && Is_Privileged_Two_Byte(*(opcode + 1));
}

}  // namespace

bool Is_Privileged_Instruction_Fault(int signal_number, const siginfo_t& info,
                                     const ucontext_t& context) {
  // A general-protection fault comes without an address.
  if (signal_number != SIGSEGV || info.si_code != SI_KERNEL) return false;
  return Is_Privileged_Instruction(static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]));
}

}  // namespace platform
