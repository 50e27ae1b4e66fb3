// aarch64 reports an instruction that only a higher exception level may run as
// an undefined instruction, as it does one that does not exist, so the
// instruction itself distinguishes the two. Every instruction is one 32-bit
// word, so a mask and the bits it leaves name each kind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/linux/aarch64/privileged_instruction.h"
#include "platform/linux/memory_probe.h"

namespace platform::aarch64 {

namespace {

struct Encoding {
  std::uint32_t mask;
  std::uint32_t bits;
};

// The exception returns and the calls into the hypervisor and the secure
// monitor; and the interrupt masks, which Linux denies to user code.
constexpr std::array<Encoding, 7> Privileged_Encodings = {{
    {0xFFFFFFFF, 0xD69F03E0},  // eret
    {0xFFFFFBFF, 0xD69F0BFF},  // eretaa, eretab
    {0xFFFFFFFF, 0xD6BF03E0},  // drps
    {0xFFE0001F, 0xD4000002},  // hvc #imm
    {0xFFE0001F, 0xD4000003},  // smc #imm
    {0xFFFFF0DF, 0xD50340DF},  // msr daifset, #imm and msr daifclr, #imm
    {0xFFDFFFE0, 0xD51B4220},  // msr daif, xt and mrs xt, daif
}};

// mrs, msr, sys and sysl on a system register or operation. Their op1
// field names the lowest exception level that may use them, and only 3 is
// the user's; the others belong to the kernel, the hypervisor or the
// secure monitor.
bool Needs_A_Higher_Level(std::uint32_t word) {
  constexpr std::uint32_t System_Mask = 0xFFC00000;
  constexpr std::uint32_t System_Bits = 0xD5000000;
  constexpr std::uint32_t User_Level = 3;
  const std::uint32_t op0 = (word >> 19) & 0x3;
  const std::uint32_t op1 = (word >> 16) & 0x7;
  return (word & System_Mask) == System_Bits && op0 != 0 && op1 != User_Level;
}

}  // namespace

bool Is_Privileged(std::uintptr_t address) {
  std::array<unsigned char, sizeof(std::uint32_t)> bytes;
  if (Copy_Readable(address, bytes) != bytes.size()) return false;
  std::uint32_t word;
  std::memcpy(&word, bytes.data(), sizeof word);
  return Needs_A_Higher_Level(word) ||
         std::ranges::any_of(Privileged_Encodings, [word](const Encoding& encoding) {
           return (word & encoding.mask) == encoding.bits;
         });
}

}  // namespace platform::aarch64
