// Decodes just enough of the faulting instruction to read its divisor:
// the prefixes, the opcode of div and idiv (F6 and F7 with /6 or /7), and
// the register or memory operand that the ModRM byte names.
#include "platform/linux/processor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "platform/linux/memory_probe.h"
#include "platform/linux/x86_64/instruction.h"

namespace platform {

namespace {

using x86_64::Instruction_Bytes;
using x86_64::Prefixes;

// The general registers in the order of their encoding.
constexpr std::array<int, 16> Register_Slots = {
    REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
    REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15,
};

std::uint64_t Register(const ucontext_t& context, unsigned number) {
  return static_cast<std::uint64_t>(context.uc_mcontext.gregs[Register_Slots[number]]);
}

// The address of a memory operand; nothing where it cannot be formed.
std::optional<std::uintptr_t> Operand_Address(const ucontext_t& context, Instruction_Bytes& code,
                                              const Prefixes& prefixes, unsigned mode,
                                              unsigned rm) {
  const bool rex_b = (prefixes.rex & 0x1) != 0;
  const bool rex_x = (prefixes.rex & 0x2) != 0;
  std::uint64_t address = 0;
  bool rip_relative = false;
  bool displacement_32 = mode == 2;
  if (rm == 4) {
    const std::optional<unsigned char> sib = code.Take();
    if (!sib) return std::nullopt;
    const unsigned index = ((*sib >> 3) & 7) | (rex_x ? 8 : 0);
    const unsigned base = (*sib & 7) | (rex_b ? 8 : 0);
    if (index != 4) address += Register(context, index) << (*sib >> 6);
    if ((*sib & 7) == 5 && mode == 0) {
      displacement_32 = true;
    } else {
      address += Register(context, base);
    }
  } else if (rm == 5 && mode == 0) {
    rip_relative = true;
    displacement_32 = true;
  } else {
    address += Register(context, rm | (rex_b ? 8 : 0));
  }
  const std::size_t displacement_size = displacement_32 ? 4 : mode == 1 ? 1 : 0;
  if (displacement_size != 0) {
    const std::optional<std::int64_t> displacement = code.Take_Displacement(displacement_size);
    if (!displacement) return std::nullopt;
    address += static_cast<std::uint64_t>(*displacement);
  }
  // Neither div nor idiv has an immediate, so the instruction ends here.
  if (rip_relative) address += code.End();
  if (prefixes.address_32) address &= 0xFFFFFFFFU;
  if (prefixes.segment_base != 0) {
    unsigned long base = 0;
    if (syscall(SYS_arch_prctl, prefixes.segment_base, &base) != 0) return std::nullopt;
    address += base;
  }
  return static_cast<std::uintptr_t>(address);
}

}  // namespace

bool Is_Quotient_Overflow(const ucontext_t& context) {
  Instruction_Bytes code(static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]));
  const Prefixes prefixes = x86_64::Take_Prefixes(code);
  const std::optional<unsigned char> opcode = code.Take();
  const std::optional<unsigned char> modrm = code.Take();
  if (!opcode || !modrm || (*opcode != 0xF6 && *opcode != 0xF7)) return false;
  const unsigned mode = *modrm >> 6;
  const unsigned operation = (*modrm >> 3) & 7;
  const unsigned rm = *modrm & 7;
  if (operation != 6 && operation != 7) return false;
  const bool rex_w = (prefixes.rex & 0x8) != 0;
  const std::size_t size = *opcode == 0xF6 ? 1 : rex_w ? 8 : prefixes.operand_16 ? 2 : 4;

  std::uint64_t divisor = 0;
  if (mode == 3) {
    const unsigned number = rm | ((prefixes.rex & 0x1) != 0 ? 8 : 0);
    // Without REX, byte registers 4 to 7 are ah, ch, dh and bh.
    divisor = size == 1 && prefixes.rex == 0 && rm >= 4 ? Register(context, rm - 4) >> 8
                                                        : Register(context, number);
  } else {
    const std::optional<std::uintptr_t> address =
        Operand_Address(context, code, prefixes, mode, rm);
    if (!address) return false;
    std::array<unsigned char, 8> bytes{};
    if (Copy_Readable(*address, std::span(bytes.data(), size)) != size) return false;
    std::memcpy(&divisor, bytes.data(), sizeof divisor);
  }
  const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
  return (divisor & mask) != 0;
}

}  // namespace platform
