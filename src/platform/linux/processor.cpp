// The facts of processor.h, each an #if chain by processor whose last
// branch is the generic form: what holds where nothing is known of the
// processor but the kernel's signal codes. A processor needs a branch only
// where that form does not serve it. The decoders that two of the chains
// call are the code of x86/ and aarch64/, which the build adds for those
// processors alone.
#include "platform/linux/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>

#include "platform/linux/x86/fault_state.h"
#elif defined(__aarch64__)
#include "platform/linux/aarch64/privileged_instruction.h"
#endif

namespace platform {

// x86 reports an instruction that only the kernel may run as a
// general-protection fault, and aarch64 as an undefined instruction, as
// each does another fault; the instruction itself distinguishes them.
// Elsewhere a privileged instruction is known only where the kernel reports
// it so (ILL_PRVOPC), and the handler checks that code itself.
#if defined(__x86_64__) || defined(__i386__)
bool Is_Privileged_Instruction_Fault(int signal_number, const siginfo_t& info,
                                     const ucontext_t& context) {
  // A general-protection fault comes without an address.
  if (signal_number != SIGSEGV || info.si_code != SI_KERNEL) return false;
  const x86::Fault_State state = x86::State_Of(context);
  return x86::Is_Privileged(state.instruction, state.mode);
}
#elif defined(__aarch64__)
bool Is_Privileged_Instruction_Fault(int signal_number, const siginfo_t&,
                                     const ucontext_t& context) {
  // Linux reports such a SIGILL with ILL_ILLOPC; qemu with ILL_ILLOPN.
  // Either way the decoded instruction decides.
  if (signal_number != SIGILL) return false;
  return aarch64::Is_Privileged(static_cast<std::uintptr_t>(context.uc_mcontext.pc));
}
#else
bool Is_Privileged_Instruction_Fault(int, const siginfo_t&, const ucontext_t&) {
  return false;
}
#endif

// x86 raises one fault for a zero divisor and a quotient that does not
// fit, so the divisor is read to distinguish them. Elsewhere the kernel's
// signal code is trusted: where one fault serves both, both are reported
// as a division by zero.
#if defined(__x86_64__) || defined(__i386__)
bool Is_Quotient_Overflow(const ucontext_t& context) {
  x86::Fault_State state = x86::State_Of(context);
  x86::Add_Segment_Bases(state, context);
  return x86::Has_Nonzero_Divisor(state);
}
#else
bool Is_Quotient_Overflow(const ucontext_t&) {
  return false;
}
#endif

// On x86 the alignment check is the AC flag of the flags register, which
// user code may set. The compiler's own reads and writes of the flags
// register push them at the width of the mode and, unlike an assembly
// block, reserve that stack, so that they cannot overwrite the red zone of
// a function that they are inlined into. No other processor lets user code
// turn an alignment check on, so there is none to turn off.
#if defined(__x86_64__) || defined(__i386__)
void Turn_Off_Alignment_Checking() {
  const auto flags = __readeflags();
  __writeeflags(flags & ~decltype(flags){0x40000});
}
#else
void Turn_Off_Alignment_Checking() {}
#endif

// x86 and aarch64 report a fault at the faulting instruction and return to
// it. s390x resumes after an instruction that it rejected (an illegal
// operation, a division); for any other processor it is not known, so the
// handler raises the signal again rather than rely on a second fault.
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
bool Returns_To_The_Faulting_Instruction() {
  return true;
}
#else
bool Returns_To_The_Faulting_Instruction() {
  return false;
}
#endif

// s390x reports a refused operation and a division fault with the address
// behind the instruction, and the unwinder, told so by the signal number
// in the frame, walks on from there as from a call. A function that has no
// stack frame of its own then shares its state with its caller: a handler
// in the caller that the search found is met one frame early in the
// unwinding, which has no handler there and aborts the process. With the
// address of the instruction itself, which the kernel gives in the
// signal's information, and the signal number of a fault that stops at its
// instruction, the unwinder walks out of the frame as from any fault.
#if defined(__s390x__)
void Show_The_Unwinder_The_Faulting_Instruction(siginfo_t& info, ucontext_t& context) {
  if (info.si_signo != SIGILL && info.si_signo != SIGFPE) return;
  context.uc_mcontext.psw.addr = reinterpret_cast<std::uintptr_t>(info.si_addr);
  info.si_signo = SIGSEGV;
}
#else
void Show_The_Unwinder_The_Faulting_Instruction(siginfo_t&, ucontext_t&) {}
#endif

// Where each processor's fault context holds the faulting instruction's
// address. Where it is not known, the unwinder starts its walk unaided.
#if defined(__x86_64__) || defined(__i386__)
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[x86::Instruction_Pointer_Slot]);
}
#elif defined(__aarch64__) || defined(__mips__)
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}
#elif defined(__s390x__)
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.psw.addr);
}
#elif defined(__riscv)
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[REG_PC]);
}
#else
std::optional<std::uintptr_t> Instruction_Address(const ucontext_t&) {
  return std::nullopt;
}
#endif

}  // namespace platform
