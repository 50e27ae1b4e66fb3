// The front of an x86 instruction, read from memory that may not all be
// readable: its bytes one by one, and the prefixes in front of its opcode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/linux/memory_probe.h"
#include "platform/linux/x86/fault_state.h"

namespace platform::x86 {

// The longest instruction, 15 bytes in either mode.
inline constexpr std::size_t Longest_Instruction = 15;
static_assert(Longest_Instruction <= Most_Bytes_Copied);

// The bytes of one instruction, read from the front.
class Instruction_Bytes {
 public:
  explicit Instruction_Bytes(std::uintptr_t address);

  std::optional<unsigned char> Peek() const;
  std::optional<unsigned char> Take();
  // A little-endian signed displacement of 1, 2 or 4 bytes.
  std::optional<std::int64_t> Take_Displacement(std::size_t size);
  // Where the next instruction starts, once all of this one is consumed.
  std::uintptr_t End() const { return start_ + next_; }

 private:
  std::array<unsigned char, Longest_Instruction> bytes_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uintptr_t start_;
};

enum class Segment { Flat, Fs, Gs };

struct Prefixes {
  bool operand_size = false;  // 66: 16-bit operands
  bool address_size = false;  // 67: half the mode's address width
  Segment segment = Segment::Flat;
  unsigned char rex = 0;  // long mode only
};

// Consumes every prefix in front of the opcode, which is then the next byte.
Prefixes Take_Prefixes(Instruction_Bytes& code, Mode mode);

}  // namespace platform::x86
