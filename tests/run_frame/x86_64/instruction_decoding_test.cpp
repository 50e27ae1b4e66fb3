// What the fault handler reads from a faulting x86-64 instruction: whether
// a division's divisor is zero, and whether an instruction needs the
// kernel's privilege. Each case puts its instruction and any memory
// operand in memory of its own and sets the registers of a fault context.
#include <sys/mman.h>
#include <ucontext.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/processor.h"

namespace {

// Below 4 GiB, so that a 32-bit address can reach it too.
class Low_Page {
 public:
  Low_Page() {
    void* page =
        mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page != MAP_FAILED) bytes_ = static_cast<unsigned char*>(page);
  }
  ~Low_Page() {
    if (bytes_ != nullptr) munmap(bytes_, Size);
  }
  Low_Page(const Low_Page&) = delete;
  Low_Page& operator=(const Low_Page&) = delete;

  unsigned char* Bytes() const { return bytes_; }
  std::uintptr_t Address(std::size_t offset) const {
    return reinterpret_cast<std::uintptr_t>(bytes_) + offset;
  }

  static constexpr std::size_t Size = 4096;

 private:
  unsigned char* bytes_ = nullptr;
};

// The instruction stands at Code_Offset, a memory operand at Data_Offset.
constexpr std::size_t Code_Offset = 0;
constexpr std::size_t Data_Offset = 256;

// An operand address that a case asks for, relative to its page.
enum class Points_To { Nothing, Data, Data_Low_32_Bits };

struct Division_Case {
  const char* name;
  std::vector<unsigned char> code;
  std::map<int, std::uint64_t> registers;  // by REG_ slot
  std::uint64_t memory_divisor = 0;        // at Data_Offset
  int register_pointing_to_data = -1;      // a REG_ slot, or -1
  bool overflow;
};

void PrintTo(const Division_Case& division, std::ostream* out) {
  *out << division.name;
}

class Quotient_Overflow : public testing::TestWithParam<Division_Case> {};

TEST_P(Quotient_Overflow, Is_Told_By_The_Divisor) {
  const Division_Case& division = GetParam();
  Low_Page page;
  ASSERT_NE(page.Bytes(), nullptr);
  std::memcpy(page.Bytes() + Code_Offset, division.code.data(), division.code.size());
  std::memcpy(page.Bytes() + Data_Offset, &division.memory_divisor, sizeof division.memory_divisor);

  ucontext_t context{};
  context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(page.Address(Code_Offset));
  for (const auto& [slot, value] : division.registers) {
    context.uc_mcontext.gregs[slot] = static_cast<greg_t>(value);
  }
  if (division.register_pointing_to_data >= 0) {
    // High bits that only a 32-bit address drops.
    context.uc_mcontext.gregs[division.register_pointing_to_data] +=
        static_cast<greg_t>(page.Address(Data_Offset));
  }
  EXPECT_EQ(platform::Is_Quotient_Overflow(context), division.overflow);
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

constexpr std::uint64_t High_Bits = 0xABCD'0000'0000'0000;

const Division_Case Divisions[] = {
    {"idiv_ecx_by_minus_one", {0xF7, 0xF9}, {{REG_RCX, 0xFFFF'FFFF}}, 0, -1, true},
    {"idiv_ecx_by_zero", {0xF7, 0xF9}, {{REG_RCX, 0}}, 0, -1, false},
    // Only the operand's width counts.
    {"div_ecx_zero_below_high_bits", {0xF7, 0xF1}, {{REG_RCX, 0x1'0000'0000}}, 0, -1, false},
    {"idiv_rcx_with_rex_w", {0x48, 0xF7, 0xF9}, {{REG_RCX, 0x1'0000'0000}}, 0, -1, true},
    {"div_cx_with_operand_size", {0x66, 0xF7, 0xF1}, {{REG_RCX, 0x1'0000}}, 0, -1, false},
    {"idiv_r8d_with_rex_b", {0x41, 0xF7, 0xF8}, {{REG_R8, 1}, {REG_RAX, 0}}, 0, -1, true},
    // Without REX, byte register 4 is ah; with it, spl.
    {"div_ah", {0xF6, 0xF4}, {{REG_RAX, 0x0100}, {REG_RSP, 0}}, 0, -1, true},
    {"div_ah_of_zero", {0xF6, 0xF4}, {{REG_RAX, 0x00FF}, {REG_RSP, 1}}, 0, -1, false},
    {"div_spl_with_rex", {0x40, 0xF6, 0xF4}, {{REG_RAX, 0x0100}, {REG_RSP, 0x0100}}, 0, -1, false},
    // A REX prefix that another prefix follows is ignored: cx, not r9w.
    {"rex_before_a_prefix", {0x41, 0x66, 0xF7, 0xF1}, {{REG_RCX, 1}, {REG_R9, 0}}, 0, -1, true},
    {"idiv_rip_relative", With_Displacement({0xF7, 0x3D}), {}, 7, -1, true},
    {"idiv_rip_relative_of_zero", With_Displacement({0xF7, 0x3D}), {}, 0, -1, false},
    // div dword [rbx + rcx*4 - 8]: base, scaled index and an 8-bit displacement.
    {"div_base_index_displacement",
     {0xF7, 0x74, 0x8B, 0xF8},
     {{REG_RBX, 0}, {REG_RCX, 2}},
     3,
     REG_RBX,
     true},
    {"div_byte_through_rbp_with_32_bit_displacement",
     {0xF6, 0xB5, 0x00, 0x00, 0x00, 0x00},
     {{REG_RBP, 0}},
     0x100,  // its lowest byte is 0
     REG_RBP,
     false},
    // div dword [ebx]: the address is cut to 32 bits.
    {"div_with_address_size", {0x67, 0xF7, 0x33}, {{REG_RBX, High_Bits}}, 5, REG_RBX, true},
    // div dword fs:[0], the thread's own control block, never zero.
    {"div_fs_relative", {0x64, 0xF7, 0x34, 0x25, 0, 0, 0, 0}, {}, 0, -1, true},
    // An operand that may not be read tells nothing.
    {"div_of_unreadable_memory", {0xF7, 0x34, 0x25, 0, 0, 0, 0}, {}, 0, -1, false},
    {"not_a_division", {0xF7, 0xD9}, {{REG_RCX, 1}}, 0, -1, false},
    {"nop", {0x90}, {}, 0, -1, false},
};

INSTANTIATE_TEST_SUITE_P(Divisions, Quotient_Overflow, testing::ValuesIn(Divisions),
                         [](const testing::TestParamInfo<Division_Case>& info) {
                           return std::string(info.param.name);
                         });

struct Privilege_Case {
  const char* name;
  std::vector<unsigned char> code;
  bool privileged;
};

TEST(Privileged_Instruction, Is_Told_By_Its_Opcode_Behind_Any_Prefixes) {
  const Privilege_Case cases[] = {
      {"hlt", {0xF4}, true},
      {"hlt behind prefixes", {0x66, 0x2E, 0xF4}, true},
      {"out dx, al", {0xEE}, true},
      {"mov cr3, rax", {0x48, 0x0F, 0x22, 0xD8}, true},
      {"rdtsc", {0x0F, 0x31}, true},
      {"lgdt", {0x0F, 0x01, 0x10}, true},
      {"syscall", {0x0F, 0x05}, false},
      {"mov eax, [rax]", {0x8B, 0x00}, false},
      // The opcode behind these is 00, an add.
      {"prefixes only", {0x66, 0x66}, false},
  };
  Low_Page page;
  ASSERT_NE(page.Bytes(), nullptr);
  siginfo_t general_protection{};
  general_protection.si_code = SI_KERNEL;
  ucontext_t context{};
  context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(page.Address(Code_Offset));
  for (const Privilege_Case& instruction : cases) {
    std::memset(page.Bytes() + Code_Offset, 0, 16);
    std::memcpy(page.Bytes() + Code_Offset, instruction.code.data(), instruction.code.size());
    EXPECT_EQ(platform::Is_Privileged_Instruction_Fault(SIGSEGV, general_protection, context),
              instruction.privileged)
        << instruction.name;
  }
  // A fault with an address is a data access, whatever the instruction.
  siginfo_t page_fault{};
  page_fault.si_code = SEGV_MAPERR;
  page.Bytes()[Code_Offset] = 0xF4;
  EXPECT_FALSE(platform::Is_Privileged_Instruction_Fault(SIGSEGV, page_fault, context));
}

}  // namespace
