// What the fault handler reads from a faulting aarch64 instruction: whether
// it needs a higher exception level than the user's.
#include <ucontext.h>

#include <csignal>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/linux/processor.h"

namespace {

struct Privilege_Case {
  const char* name;
  std::uint32_t word;
  bool privileged;
};

TEST(Privileged_Instruction, Is_Told_By_Its_Encoding) {
  const Privilege_Case cases[] = {
      {"eret", 0xD69F03E0, true},         {"eretaa", 0xD69F0BFF, true},
      {"drps", 0xD6BF03E0, true},         {"hvc #0", 0xD4000002, true},
      {"smc #1", 0xD4000023, true},       {"msr daifset, #2", 0xD50342DF, true},
      {"mrs x0, daif", 0xD53B4220, true}, {"mrs x0, sctlr_el1", 0xD5381000, true},
      {"svc #0", 0xD4000001, false},      {"mrs x0, tpidr_el0", 0xD53BD040, false},
      {"nop", 0xD503201F, false},         {"add x0, x0, #1", 0x91000400, false},
  };
  siginfo_t illegal{};
  illegal.si_code = ILL_ILLOPC;
  for (const Privilege_Case& instruction : cases) {
    ucontext_t context{};
    context.uc_mcontext.pc = reinterpret_cast<std::uintptr_t>(&instruction.word);
    EXPECT_EQ(platform::Is_Privileged_Instruction_Fault(SIGILL, illegal, context),
              instruction.privileged)
        << instruction.name;
  }
  // Only an undefined instruction is looked at.
  ucontext_t context{};
  const std::uint32_t eret = 0xD69F03E0;
  context.uc_mcontext.pc = reinterpret_cast<std::uintptr_t>(&eret);
  EXPECT_FALSE(platform::Is_Privileged_Instruction_Fault(SIGSEGV, illegal, context));
}

}  // namespace
