// What the fault handler reads from a faulting x86 instruction: whether a
// division's divisor is zero, and whether an instruction needs the kernel's
// privilege. The decoders are told the mode, so both modes' tables run in
// either build. Each case puts its instruction and any memory operand in
// memory of its own and sets the registers of a fault.
#include <sys/mman.h>
#include <ucontext.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/processor.h"
#include "platform/linux/x86/fault_state.h"
#include "platform/linux/x86/instruction.h"

namespace platform::x86 {

void PrintTo(Mode mode, std::ostream* out) {
  *out << (mode == Mode::Bits_32 ? "32_bit" : "64_bit");
}

}  // namespace platform::x86

namespace {

using platform::x86::Mode;

// Where a case's page lies: anywhere, wherever the system maps it (above 4 GiB
// in a 64-bit process), or below 4 GiB, where a 32-bit address reaches.
enum class Reach { Anywhere, Below_4_GiB };

// Where a case's instruction stands: at Code_Offset, or so that it ends
// where the readable memory ends.
enum class Code_Place { At_Code_Offset, At_The_Readable_End };

// The instruction stands at Code_Offset, a memory operand at Data_Offset.
constexpr std::size_t Code_Offset = 0;
constexpr std::size_t Data_Offset = 256;

// A page for a case's instruction and its memory operand, with a page above
// it that may not be read.
class Case_Page {
 public:
  explicit Case_Page(Reach reach) {
    const int below_4_gib = reach == Reach::Below_4_GiB ? MAP_32BIT : 0;
    void* pages = mmap(nullptr, 2 * Size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | below_4_gib, -1, 0);
    if (pages == MAP_FAILED) return;
    bytes_ = static_cast<unsigned char*>(pages);
    if (mprotect(bytes_ + Size, Size, PROT_NONE) != 0) {
      munmap(bytes_, 2 * Size);
      bytes_ = nullptr;
    }
  }
  ~Case_Page() {
    if (bytes_ != nullptr) munmap(bytes_, 2 * Size);
  }
  Case_Page(const Case_Page&) = delete;
  Case_Page& operator=(const Case_Page&) = delete;

  unsigned char* Bytes() const { return bytes_; }
  std::uintptr_t Address(std::size_t offset) const {
    return reinterpret_cast<std::uintptr_t>(bytes_) + offset;
  }

  // Puts code where place says, followed up to the length of the longest
  // instruction by filler, which is not zero, so that a decoder that reads
  // past the instruction's end meets bytes that change its answer. The
  // address of the code.
  std::uintptr_t Put_Code(const std::vector<unsigned char>& code, Code_Place place,
                          unsigned char filler) {
    const std::size_t offset =
        place == Code_Place::At_Code_Offset ? Code_Offset : Size - code.size();
    std::memset(bytes_ + offset, filler,
                std::min(platform::x86::Longest_Instruction, Size - offset));
    std::ranges::copy(code, bytes_ + offset);
    return Address(offset);
  }

  static constexpr std::size_t Size = 4096;

 private:
  unsigned char* bytes_ = nullptr;
};

// Behind a division: as an 8-bit displacement, +64, which leads to zeros;
// as a 32-bit one, far from any readable memory.
constexpr unsigned char Behind_A_Division = 0x40;

// The general registers by the number of their encoding.
enum Register : unsigned { Ax, Cx, Dx, Bx, Sp, Bp, Si, Di, R8, R9, R10, R11, R12, R13, R14, R15 };

// Where a register or a segment base points, relative to the case's page:
// the register's value is added to Data_Offset's address.
enum class Base { None, Fs, Gs };

struct Division_Case {
  const char* name;
  Mode mode;
  std::vector<unsigned char> code;
  std::map<Register, std::uint64_t> registers;
  bool overflow;
  std::uint64_t memory_divisor = 0;  // at Data_Offset
  // A register that holds its value plus Data_Offset's address.
  std::optional<Register> pointing_to_data = std::nullopt;
  // A segment whose base is Data_Offset's address.
  Base segment_pointing_to_data = Base::None;
  Code_Place code_place = Code_Place::At_Code_Offset;
  // 64-bit code that reaches its operand through a 32-bit address needs the
  // page below 4 GiB, as all 32-bit code does.
  bool with_32_bit_addresses = false;
};

void PrintTo(const Division_Case& division, std::ostream* out) {
  *out << division.name;
}

class Quotient_Overflow : public testing::TestWithParam<Division_Case> {};

TEST_P(Quotient_Overflow, Is_Told_By_The_Divisor) {
  const Division_Case& division = GetParam();
  Case_Page page(division.mode == Mode::Bits_32 || division.with_32_bit_addresses
                     ? Reach::Below_4_GiB
                     : Reach::Anywhere);
  ASSERT_NE(page.Bytes(), nullptr);
  std::memcpy(page.Bytes() + Data_Offset, &division.memory_divisor, sizeof division.memory_divisor);

  platform::x86::Fault_State state;
  state.mode = division.mode;
  state.instruction = page.Put_Code(division.code, division.code_place, Behind_A_Division);
  for (const auto& [number, value] : division.registers) state.registers[number] = value;
  if (division.pointing_to_data) {
    state.registers[*division.pointing_to_data] += page.Address(Data_Offset);
  }
  // 32-bit code has 32-bit registers.
  if (division.mode == Mode::Bits_32) {
    for (std::uint64_t& value : state.registers) value &= 0xFFFF'FFFF;
  }
  // A base that no case points to data is one that lies elsewhere.
  state.fs_base =
      division.segment_pointing_to_data == Base::Fs ? page.Address(Data_Offset) : 0x1000;
  state.gs_base =
      division.segment_pointing_to_data == Base::Gs ? page.Address(Data_Offset) : 0x1000;
  EXPECT_EQ(platform::x86::Has_Nonzero_Divisor(state), division.overflow);
}

// A RIP-relative instruction at Code_Offset, completed by the displacement
// from its end to Data_Offset.
std::vector<unsigned char> With_Displacement(std::vector<unsigned char> code) {
  const auto displacement =
      static_cast<std::int32_t>(Data_Offset - (Code_Offset + code.size() + 4));
  unsigned char bytes[4];
  std::memcpy(bytes, &displacement, sizeof bytes);
  code.insert(code.end(), bytes, bytes + 4);
  return code;
}

// The instruction with the four bytes of value behind it.
std::vector<unsigned char> With_Offset(std::vector<unsigned char> code, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    code.push_back(static_cast<unsigned char>(value >> shift));
  return code;
}

constexpr std::uint64_t High_Bits = 0xABCD'0000'0000'0000;
constexpr std::uint64_t Far_Away = 0x7FFF'0000;

const Division_Case Divisions[] = {
    {"idiv_ecx_by_minus_one", Mode::Bits_64, {0xF7, 0xF9}, {{Cx, 0xFFFF'FFFF}}, true},
    {"idiv_ecx_by_zero", Mode::Bits_64, {0xF7, 0xF9}, {{Cx, 0}}, false},
    // Only the operand's width counts: 32 bits without a prefix.
    {"div_ecx_zero_below_high_bits", Mode::Bits_64, {0xF7, 0xF1}, {{Cx, 0x1'0000'0000}}, false},
    {"div_ecx_zero_in_its_low_word", Mode::Bits_64, {0xF7, 0xF1}, {{Cx, 0x1'0000}}, true},
    {"idiv_rcx_with_rex_w", Mode::Bits_64, {0x48, 0xF7, 0xF9}, {{Cx, 0x1'0000'0000}}, true},
    {"div_cx_with_operand_size", Mode::Bits_64, {0x66, 0xF7, 0xF1}, {{Cx, 0x1'0000}}, false},
    {"idiv_r8d_with_rex_b", Mode::Bits_64, {0x41, 0xF7, 0xF8}, {{R8, 1}, {Ax, 0}}, true},
    // Without REX, byte register 4 is ah; with it, spl.
    {"div_ah", Mode::Bits_64, {0xF6, 0xF4}, {{Ax, 0x0100}, {Sp, 0}}, true},
    {"div_ah_of_zero", Mode::Bits_64, {0xF6, 0xF4}, {{Ax, 0x00FF}, {Sp, 1}}, false},
    {"div_spl_with_rex", Mode::Bits_64, {0x40, 0xF6, 0xF4}, {{Ax, 0x0100}, {Sp, 0x0100}}, false},
    // A REX prefix that another prefix follows is ignored: cx, not r9w.
    {"rex_before_a_prefix", Mode::Bits_64, {0x41, 0x66, 0xF7, 0xF1}, {{Cx, 1}, {R9, 0}}, true},
    {"idiv_rip_relative", Mode::Bits_64, With_Displacement({0xF7, 0x3D}), {}, true, 7},
    {"idiv_rip_relative_of_zero", Mode::Bits_64, With_Displacement({0xF7, 0x3D}), {}, false, 0},
    // div dword [rbx + rcx*4 - 8]: base, scaled index and an 8-bit displacement.
    {"div_base_index_displacement",
     Mode::Bits_64,
     {0xF7, 0x74, 0x8B, 0xF8},
     {{Bx, 0}, {Cx, 2}},
     true,
     3,
     Bx},
    {"div_byte_through_rbp_with_32_bit_displacement",
     Mode::Bits_64,
     {0xF6, 0xB5, 0x00, 0x00, 0x00, 0x00},
     {{Bp, 0}},
     false,
     0x100,  // its lowest byte is 0
     Bp},
    // div dword [rax] and [r14]: the even registers, and the upper ones by
    // REX.B.
    {"div_through_rax", Mode::Bits_64, {0xF7, 0x30}, {}, true, 5, Ax},
    {"div_through_r14_with_rex_b", Mode::Bits_64, {0x41, 0xF7, 0x36}, {}, true, 5, R14},
    // div dword [rax + rdx*4]: in mode 0 a SIB base other than 5 is a base,
    // and no displacement follows.
    {"div_base_index_without_displacement",
     Mode::Bits_64,
     {0xF7, 0x34, 0x90},
     {{Ax, 0xFFFF'FFFF'FFFF'FFE0}, {Dx, 8}},
     true,
     5,
     Ax},
    // div dword [r10 + r12*2 + 16]: REX.B and REX.X, and index 4 under
    // REX.X is r12, not the absence of an index.
    {"div_base_index_with_rex_b_and_rex_x",
     Mode::Bits_64,
     {0x43, 0xF7, 0x74, 0x62, 0x10},
     {{R10, 0x70}, {R12, 0xFFFF'FFFF'FFFF'FFC0}},
     true,
     5,
     R10},
    // div dword [r13 + rbp + 8]: in mode 1, SIB base 5 is a base, r13 by
    // REX.B.
    {"div_sib_base_5_with_displacement",
     Mode::Bits_64,
     {0x41, 0xF7, 0x74, 0x2D, 0x08},
     {{R13, 0xFFFF'FFFF'FFFF'FFD8}, {Bp, 0x20}},
     true,
     5,
     R13},
    // div dword [rbx + rcx*8], whose offset passes 2^64 and wraps to the
    // operand.
    {"div_offset_that_wraps",
     Mode::Bits_64,
     {0xF7, 0x34, 0xCB},
     {{Bx, 0x8000'0000'0000'0000}, {Cx, 0x1000'0000'0000'0000}},
     true,
     5,
     Bx},
    // Every byte of the operand counts, not its lowest one alone; but no
    // byte beyond its width.
    {"div_dword_whose_low_byte_is_zero", Mode::Bits_64, {0xF7, 0x32}, {}, true, 0x100, Dx},
    {"idiv_qword_whose_low_dword_is_zero",
     Mode::Bits_64,
     {0x49, 0xF7, 0x38},
     {},
     true,
     0x1'0000'0000,
     R8},
    {"div_word_of_zero_below_high_bits",
     Mode::Bits_64,
     {0x66, 0xF7, 0x36},
     {},
     false,
     0x1'0000,
     Si},
    // div dword [rsi + 16], whose displacement is the last readable byte;
    // the same with a 32-bit displacement that memory cuts short, and a
    // division without its ModRM byte.
    {"div_displacement_up_to_unreadable_memory",
     Mode::Bits_64,
     {0xF7, 0x76, 0x10},
     {{Si, 0xFFFF'FFFF'FFFF'FFF0}},
     true,
     5,
     Si,
     Base::None,
     Code_Place::At_The_Readable_End},
    {"div_displacement_cut_by_unreadable_memory",
     Mode::Bits_64,
     {0xF7, 0xB6, 0xF0, 0xFF, 0xFF},
     {{Si, 0x10}},
     false,
     5,
     Si,
     Base::None,
     Code_Place::At_The_Readable_End},
    {"div_cut_before_its_modrm",
     Mode::Bits_64,
     {0xF7},
     {},
     false,
     0,
     std::nullopt,
     Base::None,
     Code_Place::At_The_Readable_End},
    {"div_cut_before_its_sib",
     Mode::Bits_64,
     {0xF7, 0x34},
     {},
     false,
     0,
     std::nullopt,
     Base::None,
     Code_Place::At_The_Readable_End},
    {"prefix_cut_before_its_opcode",
     Mode::Bits_64,
     {0x66},
     {},
     false,
     0,
     std::nullopt,
     Base::None,
     Code_Place::At_The_Readable_End},
    // div dword [rcx - 8], in the SIB form: base 5 in mode 0 is no base at
    // all, neither rbp nor, under REX.B, r13.
    {"div_index_without_base",
     Mode::Bits_64,
     With_Offset({0xF7, 0x34, 0x0D}, 0xFFFF'FFF8),
     {{Cx, 8}, {Bp, Far_Away}},
     true,
     5,
     Cx},
    {"div_index_without_base_under_rex_b",
     Mode::Bits_64,
     With_Offset({0x41, 0xF7, 0x34, 0x0D}, 0xFFFF'FFF8),
     {{Cx, 8}, {R13, Far_Away}},
     true,
     5,
     Cx},
    {"div_index_without_base_of_zero",
     Mode::Bits_64,
     With_Offset({0xF7, 0x34, 0x0D}, 0xFFFF'FFF8),
     {{Cx, 8}, {Bp, Far_Away}},
     false,
     0,
     Cx},
    // div dword [ebx]: the address is cut to 32 bits.
    {"div_with_address_size",
     Mode::Bits_64,
     {0x67, 0xF7, 0x33},
     {{Bx, High_Bits}},
     true,
     5,
     Bx,
     Base::None,
     Code_Place::At_Code_Offset,
     true},
    // div dword fs:[0] and gs:[0]: each through its own segment's base.
    {"div_fs_relative",
     Mode::Bits_64,
     {0x64, 0xF7, 0x34, 0x25, 0, 0, 0, 0},
     {},
     true,
     9,
     std::nullopt,
     Base::Fs},
    {"div_gs_relative",
     Mode::Bits_64,
     {0x65, 0xF7, 0x34, 0x25, 0, 0, 0, 0},
     {},
     true,
     9,
     std::nullopt,
     Base::Gs},
    {"div_gs_relative_of_zero",
     Mode::Bits_64,
     {0x65, 0xF7, 0x34, 0x25, 0, 0, 0, 0},
     {},
     false,
     0,
     std::nullopt,
     Base::Gs},
    // An operand that may not be read tells nothing.
    {"div_of_unreadable_memory", Mode::Bits_64, {0xF7, 0x34, 0x25, 0, 0, 0, 0}, {}, false},
    {"not_a_division", Mode::Bits_64, {0xF7, 0xD9}, {{Cx, 1}}, false},
    {"nop", Mode::Bits_64, {0x90}, {}, false},

    // 32-bit code: no REX prefix, 32-bit registers and offsets, and a
    // displacement alone is an absolute offset rather than one from the
    // instruction.
    {"32_bit_idiv_ecx_by_minus_one", Mode::Bits_32, {0xF7, 0xF9}, {{Cx, 0xFFFF'FFFF}}, true},
    {"32_bit_idiv_ecx_by_zero", Mode::Bits_32, {0xF7, 0xF9}, {{Cx, 0}}, false},
    // 48 is dec eax here, not REX.W.
    {"32_bit_dec_before_a_division", Mode::Bits_32, {0x48, 0xF7, 0xF9}, {{Cx, 1}}, false},
    {"32_bit_div_ah", Mode::Bits_32, {0xF6, 0xF4}, {{Ax, 0x0100}, {Sp, 0}}, true},
    {"32_bit_div_cx", Mode::Bits_32, {0x66, 0xF7, 0xF1}, {{Cx, 0x1'0000}}, false},
    {"32_bit_div_base_index_displacement",
     Mode::Bits_32,
     {0xF7, 0x74, 0x8B, 0xF8},
     {{Bx, 0}, {Cx, 2}},
     true,
     3,
     Bx},
    {"32_bit_div_through_eax", Mode::Bits_32, {0xF7, 0x30}, {}, true, 5, Ax},
    {"32_bit_div_base_index_without_displacement",
     Mode::Bits_32,
     {0xF7, 0x34, 0x90},
     {{Ax, 0xFFFF'FFE0}, {Dx, 8}},
     true,
     5,
     Ax},
    {"32_bit_div_index_without_base",
     Mode::Bits_32,
     With_Offset({0xF7, 0x34, 0x0D}, 0xFFFF'FFF8),
     {{Cx, 8}, {Bp, Far_Away}},
     true,
     5,
     Cx},
    // ebx + 0x4000'0000 comes past 4 GiB round to the bottom again.
    {"32_bit_div_offset_that_wraps",
     Mode::Bits_32,
     With_Offset({0xF7, 0xB3}, 0x4000'0000),
     {{Bx, 0xC000'0000}},
     true,
     4,
     Bx},
    // div dword [disp32], which 64-bit code would read at the data.
    {"32_bit_div_displacement_is_absolute",
     Mode::Bits_32,
     With_Displacement({0xF7, 0x35}),
     {},
     false,
     6},
    // div dword gs:[0], the thread's own control block in 32-bit code.
    {"32_bit_div_gs_relative",
     Mode::Bits_32,
     With_Offset({0x65, 0xF7, 0x35}, 0),
     {},
     true,
     9,
     std::nullopt,
     Base::Gs},
    {"32_bit_div_fs_relative_of_zero",
     Mode::Bits_32,
     With_Offset({0x64, 0xF7, 0x35}, 0),
     {},
     false,
     0,
     std::nullopt,
     Base::Fs},
    // With the address size, the 16-bit forms, which are not decoded: div
    // dword gs:[bx], which read as the 32-bit form would be gs:[edi].
    {"32_bit_div_16_bit_form",
     Mode::Bits_32,
     {0x65, 0x67, 0xF7, 0x37},
     {{Bx, 0x40}},
     false,
     5,
     std::nullopt,
     Base::Gs},
};

INSTANTIATE_TEST_SUITE_P(Divisions, Quotient_Overflow, testing::ValuesIn(Divisions),
                         testing::PrintToStringParamName());

// A displacement that memory cuts off is not read at all: whatever the
// bytes past the readable end were taken for, they would lead into this
// page, each of whose bytes makes a divisor that is not zero.
TEST(Quotient_Overflow_Of_A_Cut_Instruction, Reads_No_Displacement_Past_The_Readable_End) {
  Case_Page page(Reach::Anywhere);
  ASSERT_NE(page.Bytes(), nullptr);
  std::memset(page.Bytes(), 0x01, Case_Page::Size);
  platform::x86::Fault_State state;
  state.mode = Mode::Bits_64;
  // div dword [rsi + disp8], cut before its displacement.
  state.instruction = page.Put_Code({0xF7, 0x76}, Code_Place::At_The_Readable_End, 0x01);
  state.registers[Si] = page.Address(Case_Page::Size / 2);
  EXPECT_FALSE(platform::x86::Has_Nonzero_Divisor(state));
}

// Behind any other instruction: hlt, which only the kernel may run.
constexpr unsigned char Behind_An_Instruction = 0xF4;

struct Privilege_Case {
  const char* name;
  std::vector<unsigned char> code;
  bool privileged;
  Code_Place code_place = Code_Place::At_Code_Offset;
};

void PrintTo(const Privilege_Case& instruction, std::ostream* out) {
  *out << instruction.name;
}

// Each end of each range of opcodes, and its neighbours outside it.
const Privilege_Case Privilege_Cases[] = {
    {"hlt", {0xF4}, true},
    {"hlt behind prefixes", {0x66, 0x2E, 0xF4}, true},
    {"cli", {0xFA}, true},
    {"sti", {0xFB}, true},
    {"cmc", {0xF5}, false},
    {"in al, imm8", {0xE4, 0x60}, true},
    {"out imm8, eax", {0xE7, 0x60}, true},
    {"jrcxz, below in with a port", {0xE3, 0x00}, false},
    {"call, above out with a port", {0xE8, 0, 0, 0, 0}, false},
    {"in al, dx", {0xEC}, true},
    {"out dx, eax", {0xEF}, true},
    {"jmp short, below in with dx", {0xEB, 0x00}, false},
    {"insb", {0x6C}, true},
    {"outsd", {0x6F}, true},
    {"imul with imm8, below insb", {0x6B, 0xC0, 0x01}, false},
    {"jo, above outsd", {0x70, 0x00}, false},
    {"mov cr3, eax", {0x0F, 0x22, 0xD8}, true},
    {"rdtsc", {0x0F, 0x31}, true},
    {"lgdt", {0x0F, 0x01, 0x10}, true},
    {"syscall", {0x0F, 0x05}, false},
    {"mov eax, [eax]", {0x8B, 0x00}, false},
    {"add behind prefixes", {0x66, 0x66, 0x00}, false},
    // An instruction that runs into memory that may not be read tells
    // nothing, however it begins.
    {"nothing readable", {}, false, Code_Place::At_The_Readable_End},
    {"prefixes up to unreadable memory", {0x66, 0x2E}, false, Code_Place::At_The_Readable_End},
    {"two-byte escape up to unreadable memory", {0x0F}, false, Code_Place::At_The_Readable_End},
};

class Privileged_Instruction : public testing::TestWithParam<std::tuple<Mode, Privilege_Case>> {};

TEST_P(Privileged_Instruction, Is_Told_By_Its_Opcode_Behind_Any_Prefixes) {
  const auto& [mode, instruction] = GetParam();
  Case_Page page(Reach::Anywhere);
  ASSERT_NE(page.Bytes(), nullptr);
  const std::uintptr_t address =
      page.Put_Code(instruction.code, instruction.code_place, Behind_An_Instruction);
  EXPECT_EQ(platform::x86::Is_Privileged(address, mode), instruction.privileged);
}

std::string Name_Of(const testing::TestParamInfo<Privileged_Instruction::ParamType>& info) {
  const auto& [mode, instruction] = info.param;
  std::string name = testing::PrintToString(mode) + '_';
  for (const char* next = instruction.name; *next != '\0'; ++next) {
    name += std::isalnum(static_cast<unsigned char>(*next)) != 0 ? *next : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Both_Modes, Privileged_Instruction,
                         testing::Combine(testing::Values(Mode::Bits_32, Mode::Bits_64),
                                          testing::ValuesIn(Privilege_Cases)),
                         Name_Of);

TEST(Privileged_Instruction_Prefix, Is_REX_Only_In_64_Bit_Code) {
  Case_Page page(Reach::Anywhere);
  ASSERT_NE(page.Bytes(), nullptr);
  // mov cr3, rax in 64-bit code; dec eax, then the move, in 32-bit code.
  const std::uintptr_t address =
      page.Put_Code({0x48, 0x0F, 0x22, 0xD8}, Code_Place::At_Code_Offset, Behind_An_Instruction);
  EXPECT_TRUE(platform::x86::Is_Privileged(address, Mode::Bits_64));
  EXPECT_FALSE(platform::x86::Is_Privileged(address, Mode::Bits_32));
}

// The register that holds the faulting instruction's address in this
// build's fault context.
#if defined(__x86_64__)
constexpr int Instruction_Pointer = REG_RIP;
#else
constexpr int Instruction_Pointer = REG_EIP;
#endif

TEST(Privileged_Instruction_Fault, Is_A_General_Protection_Fault_Only) {
  Case_Page page(Reach::Anywhere);
  ASSERT_NE(page.Bytes(), nullptr);
  const std::uintptr_t address =
      page.Put_Code({0xF4}, Code_Place::At_Code_Offset, Behind_An_Instruction);
  ucontext_t context{};
  context.uc_mcontext.gregs[Instruction_Pointer] = static_cast<greg_t>(address);
  siginfo_t general_protection{};
  general_protection.si_code = SI_KERNEL;
  EXPECT_TRUE(platform::Is_Privileged_Instruction_Fault(SIGSEGV, general_protection, context));
  // A fault with an address is a data access, whatever the instruction.
  siginfo_t page_fault{};
  page_fault.si_code = SEGV_MAPERR;
  EXPECT_FALSE(platform::Is_Privileged_Instruction_Fault(SIGSEGV, page_fault, context));
}

}  // namespace
