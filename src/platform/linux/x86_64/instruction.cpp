/*
 * Reads a 64-bit instruction front to back from a single copy of its readable bytes. Peek looks
 * without moving, while Take, Take_Displacement and Take_Prefixes advance one shared cursor, so
 * calls must follow the encoding order.
 */
#include "platform/linux/x86_64/instruction.h"

#include <asm/prctl.h>

#include <cstring>

#include "platform/linux/memory_probe.h"

namespace platform::x86_64 {

Instruction_Bytes::Instruction_Bytes(std::uintptr_t address)
    : size_(Copy_Readable(address, bytes_)), start_(address) {}

std::optional<unsigned char> Instruction_Bytes::Peek() const {
  if (next_ == size_) return std::nullopt;
  return bytes_[next_];
}

std::optional<unsigned char> Instruction_Bytes::Take() {
  std::optional<unsigned char> byte = Peek();
  if (byte) ++next_;
  return byte;
}

// size must be 1 or 4, as anything but 1 reads four bytes. Too few bytes left gives nothing and
// moves nothing.
std::optional<std::int64_t> Instruction_Bytes::Take_Displacement(std::size_t size) {
  if (size_ - next_ < size) return std::nullopt;
  std::int64_t value = 0;
  if (size == 1) {
    const unsigned char byte = bytes_[next_];
    // FC, for example, becomes 252 - 256 = -4.
    value = (byte & 0x80) != 0 ? std::int64_t{byte} - 0x100 : std::int64_t{byte};
  } else {
    std::int32_t wide;
    // The displacement may lie at any offset in the array, so it is copied rather than read
    // through a cast pointer.
    std::memcpy(&wide, &bytes_[next_], sizeof wide);
    value = wide;
  }
  next_ += size;
  return value;
}

Prefixes Take_Prefixes(Instruction_Bytes& code) {
  Prefixes prefixes;
  for (;;) {
    const std::optional<unsigned char> byte = code.Peek();
    if (!byte) return prefixes;
    switch (*byte) {
      case 0x66:
        prefixes.operand_16 = true;
        break;
      case 0x67:
        prefixes.address_32 = true;
        break;
      case 0x64:
        // Holds the arch_prctl request, not the base itself, which is asked for only when an
        // address is formed. A later fs or gs prefix replaces an earlier one.
        prefixes.segment_base = ARCH_GET_FS;
        break;
      case 0x65:
        prefixes.segment_base = ARCH_GET_GS;
        break;
      case 0xF0:
      case 0xF2:
      case 0xF3:
      case 0x2E:
      case 0x36:
      case 0x3E:
      case 0x26:
        break;
      default:
        if ((*byte & 0xF0) != 0x40) return prefixes;  // the opcode
        prefixes.rex = *byte;
        code.Take();
        continue;
    }
    // A REX prefix counts only right in front of the opcode.
    prefixes.rex = 0;
    code.Take();
  }
}

}  // namespace platform::x86_64
