// Decodes just enough of the faulting instruction to read its divisor:
// the prefixes, the opcode of div and idiv (F6 and F7 with /6 or /7), and
// the register or memory operand that the ModRM byte names, in the address
// forms that compilers emit for 32-bit and 64-bit code.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/linux/memory_probe.h"
#include "platform/linux/x86/fault_state.h"
#include "platform/linux/x86/instruction.h"

namespace platform::x86 {

namespace {

std::uint64_t Low_Bits(std::uint64_t value, unsigned bits) {
  return bits == 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

// The offset that an address form names, before it is truncated to the address
// width.
std::optional<std::uint64_t> Offset(const Fault_State& state, Instruction_Bytes& code,
                                    const Prefixes& prefixes, unsigned mode, unsigned rm) {
  const bool rex_b = (prefixes.rex & 0x1) != 0;
  const bool rex_x = (prefixes.rex & 0x2) != 0;
  std::uint64_t offset = 0;
  bool instruction_relative = false;
  bool displacement_32 = mode == 2;
  if (rm == 4) {
    const std::optional<unsigned char> sib = code.Take();
    if (!sib) return std::nullopt;
    const unsigned index = ((*sib >> 3) & 7) | (rex_x ? 8 : 0);
    const unsigned base = (*sib & 7) | (rex_b ? 8 : 0);
    if (index != 4) offset += state.registers[index] << (*sib >> 6);
    // Base 5 without a displacement form means no base at all, whatever
    // REX.B says.
    if ((*sib & 7) == 5 && mode == 0) {
      displacement_32 = true;
    } else {
      offset += state.registers[base];
    }
  } else if (rm == 5 && mode == 0) {
    // In 64-bit code relative to the next instruction; in 32-bit code an
    // absolute offset.
    instruction_relative = state.mode == Mode::Bits_64;
    displacement_32 = true;
  } else {
    offset += state.registers[rm | (rex_b ? 8 : 0)];
  }
  const std::size_t displacement_size = displacement_32 ? 4 : mode == 1 ? 1 : 0;
  if (displacement_size != 0) {
    const std::optional<std::int64_t> displacement = code.Take_Displacement(displacement_size);
    if (!displacement) return std::nullopt;
    offset += static_cast<std::uint64_t>(*displacement);
  }
  // Neither div nor idiv has an immediate, so the instruction ends here.
  if (instruction_relative) offset += code.End();
  return offset;
}

// The address of a memory operand; empty where it cannot be formed.
std::optional<std::uintptr_t> Operand_Address(const Fault_State& state, Instruction_Bytes& code,
                                              const Prefixes& prefixes, unsigned mode,
                                              unsigned rm) {
  const unsigned mode_bits = state.mode == Mode::Bits_64 ? 64 : 32;
  const unsigned address_bits = prefixes.address_size ? mode_bits / 2 : mode_bits;
  // The address size makes 32-bit code use the 16-bit forms, which no
  // compiler emits for it; they are not decoded.
  if (address_bits == 16) return std::nullopt;
  const std::optional<std::uint64_t> offset = Offset(state, code, prefixes, mode, rm);
  if (!offset) return std::nullopt;
  std::uint64_t address = Low_Bits(*offset, address_bits);
  // The other segments start at 0 in every Linux process.
  if (prefixes.segment != Segment::Flat) {
    const std::optional<std::uint64_t>& base =
        prefixes.segment == Segment::Fs ? state.fs_base : state.gs_base;
    if (!base) return std::nullopt;
    address = Low_Bits(address + *base, mode_bits);
  }
  return static_cast<std::uintptr_t>(address);
}

std::uint64_t Byte_Register(const Fault_State& state, const Prefixes& prefixes, unsigned number) {
  // Without REX, byte registers 4 to 7 are ah, ch, dh and bh.
  if (prefixes.rex == 0 && number >= 4) return state.registers[number - 4] >> 8;
  return state.registers[number];
}

}  // namespace

bool Has_Nonzero_Divisor(const Fault_State& state) {
  Instruction_Bytes code(state.instruction);
  const Prefixes prefixes = Take_Prefixes(code, state.mode);
  const std::optional<unsigned char> opcode = code.Take();
  const std::optional<unsigned char> modrm = code.Take();
  if (!opcode || !modrm || (*opcode != 0xF6 && *opcode != 0xF7)) return false;
  const unsigned mode = *modrm >> 6;
  const unsigned operation = (*modrm >> 3) & 7;
  const unsigned rm = *modrm & 7;
  if (operation != 6 && operation != 7) return false;
  const bool rex_w = (prefixes.rex & 0x8) != 0;
  const std::size_t size = *opcode == 0xF6 ? 1 : rex_w ? 8 : prefixes.operand_size ? 2 : 4;

  std::uint64_t divisor = 0;
  if (mode == 3) {
    const unsigned number = rm | ((prefixes.rex & 0x1) != 0 ? 8 : 0);
    divisor = size == 1 ? Byte_Register(state, prefixes, number) : state.registers[number];
  } else {
    const std::optional<std::uintptr_t> address = Operand_Address(state, code, prefixes, mode, rm);
    if (!address) return false;
    std::array<unsigned char, 8> bytes{};
    if (Copy_Readable(*address, std::span(bytes.data(), size)) != size) return false;
    for (std::size_t index = 0; index < size; ++index) {
      divisor |= std::uint64_t{bytes[index]} << (8 * index);
    }
  }
  return Low_Bits(divisor, 8 * static_cast<unsigned>(size)) != 0;
}

}  // namespace platform::x86
