/*
 * Copies the readable bytes at an address once, then hands them out through a cursor that stops
 * where the copy stopped. Take_Prefixes runs first and leaves the cursor on the opcode; the caller
 * then takes opcode, operand bytes and displacement in encoding order, since End is right only
 * after the last of them.
 */
#include "platform/linux/x86/instruction.h"

#include "platform/linux/memory_probe.h"

namespace platform::x86 {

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

std::optional<std::int64_t> Instruction_Bytes::Take_Displacement(std::size_t size) {
  // next_ never passes size_, so the subtraction cannot wrap. A refused size or a short copy
  // leaves the cursor where it was.
  if (size == 0 || size > sizeof(std::uint32_t) || size_ - next_ < size) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < size; ++index) {
    value |= std::uint32_t{bytes_[next_ + index]} << (8 * index);
  }
  next_ += size;
  // Sign extension by hand: the single byte F0 gives sign 80 and magnitude 70 (hex), so 112 - 128
  // = -16.
  const std::uint32_t sign = std::uint32_t{1} << (8 * size - 1);
  const std::int64_t magnitude = value & (sign - 1);
  return (value & sign) != 0 ? magnitude - std::int64_t{sign} : magnitude;
}

Prefixes Take_Prefixes(Instruction_Bytes& code, Mode mode) {
  Prefixes prefixes;
  for (;;) {
    const std::optional<unsigned char> byte = code.Peek();
    // The bytes ran out among the prefixes; the caller's next Take then gives nothing.
    if (!byte) return prefixes;
    switch (*byte) {
      case 0x66:
        prefixes.operand_size = true;
        break;
      case 0x67:
        prefixes.address_size = true;
        break;
      case 0x64:
        prefixes.segment = Segment::Fs;
        break;
      case 0x65:
        prefixes.segment = Segment::Gs;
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
        // In 32-bit code, 40 to 4F are the opcodes of inc and dec.
        if (mode != Mode::Bits_64 || (*byte & 0xF0) != 0x40) return prefixes;  // the opcode
        prefixes.rex = *byte;
        code.Take();
        continue;
    }
    // A REX prefix counts only right in front of the opcode.
    prefixes.rex = 0;
    code.Take();
  }
}

}  // namespace platform::x86
