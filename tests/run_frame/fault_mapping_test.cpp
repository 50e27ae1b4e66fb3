// The failure each fault code becomes, also for the codes that the
// processor never raises on Linux (aarch64 none of the integer division
// faults nor the single-step trap, x86-64 the bounds and disposition
// codes), and the rule that classifies an access violation as a stack
// overflow, tried on memory laid out for it.
#include <sys/mman.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "failures/kinds.h"
#include "run_frame/run_frame.h"

namespace {

using platform::Fault;
using platform::Fault_Code;

// The failure a fault becomes, as "FULL_NAME : message", or "nothing".
std::string Mapped(Fault fault) {
  const std::optional<failures::Exception_Occurrence> failure = run_frame::Map_SEH(fault);
  if (!failure) return "nothing";
  return std::string(failure->Id->Full_Name) + " : " + std::string(failure->Msg.View());
}

struct Mapping_Case {
  const char* name;
  Fault_Code code;
  const char* failure;
};

const Mapping_Case Mapping_Cases[] = {
    {"Misalignment", Fault_Code::Datatype_Misalignment,
     "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
    {"Single_Step", Fault_Code::Single_Step, "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
    {"Noncontinuable", Fault_Code::Noncontinuable_Exception,
     "PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {"Invalid_Disposition", Fault_Code::Invalid_Disposition,
     "PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"},
    {"Array_Bounds", Fault_Code::Array_Bounds_Exceeded,
     "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {"Divide_By_Zero", Fault_Code::Integer_Divide_By_Zero,
     "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {"Integer_Overflow", Fault_Code::Integer_Overflow, "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
    {"Privileged_Instruction", Fault_Code::Privileged_Instruction,
     "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
    {"Stack_Overflow", Fault_Code::Stack_Overflow, "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"},
    // An illegal instruction and a breakpoint, in the numbering of the codes.
    {"Illegal_Instruction", static_cast<Fault_Code>(0xC000001D), "nothing"},
    {"Breakpoint", static_cast<Fault_Code>(0x80000003), "nothing"},
};

void PrintTo(const Mapping_Case& mapping_case, std::ostream* out) {
  *out << mapping_case.name;
}

class Fault_Mapping : public testing::TestWithParam<Mapping_Case> {};

TEST_P(Fault_Mapping, Gives_Its_Kind_And_Message) {
  EXPECT_EQ(Mapped(Fault{GetParam().code}), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Codes, Fault_Mapping, testing::ValuesIn(Mapping_Cases),
                         testing::PrintToStringParamName());

TEST(Fault_Handler, Leaves_An_Unmapped_Fault_To_The_Platform) {
  using platform::Fault_Exit;
  EXPECT_NO_THROW(
      run_frame::Handle_Fault(Fault{static_cast<Fault_Code>(0xC000001D)}, Fault_Exit::Unwind));
  EXPECT_THROW(
      run_frame::Handle_Fault(Fault{Fault_Code::Integer_Divide_By_Zero}, Fault_Exit::Unwind),
      failures::Exception_Occurrence);
}

// Three pages: inaccessible, readable, inaccessible.
class Access_Violation : public testing::Test {
 protected:
  static constexpr std::uintptr_t Page = 4096;

  void SetUp() override {
    void* pages = mmap(nullptr, 3 * Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    pages_ = pages;
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + Page, Page, PROT_READ), 0);
    first_ = reinterpret_cast<std::uintptr_t>(pages);
  }
  void TearDown() override {
    if (pages_ != nullptr) munmap(pages_, 3 * Page);
  }

  static std::string Violation_At(std::uintptr_t address) {
    return Mapped(Fault{Fault_Code::Access_Violation, address});
  }

  void* pages_ = nullptr;
  std::uintptr_t first_ = 0;
};

TEST_F(Access_Violation, Is_A_Stack_Overflow_Only_When_Aligned_Below_Readable_Memory) {
  const std::string Overflow = "STORAGE_ERROR : stack overflow or erroneous memory access";
  const std::string Violation = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::uintptr_t readable = first_ + Page;
  EXPECT_EQ(Violation_At(readable - 4), Overflow);
  EXPECT_EQ(Violation_At(first_), Overflow);
  EXPECT_EQ(Violation_At(readable - 3), Violation);
  EXPECT_EQ(Violation_At(readable - 2), Violation);
  // A page higher lies the inaccessible third page.
  EXPECT_EQ(Violation_At(readable + 4), Violation);
  EXPECT_EQ(Violation_At(0), Violation);
}

}  // namespace
