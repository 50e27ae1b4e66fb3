// Processor faults arrive as signals. The handler runs on a signal stack,
// so that a stack overflow can be handled too. With every fault signal
// blocked, it describes the fault by its code; then it unblocks the fault
// signals, so that a fault while this one is being passed on re-enters
// here nested instead of ending the process silently, and passes the fault
// to the installed handler. What depends on the processor comes from
// processor.h.
//
// After a fault inside glibc, the handler's streams and heap keep to the
// contract in platform.h because the streams opened here, and the
// standard ones, take no lock (Use_From_One_Thread), nor does the heap
// while the process has run one thread only, and the list of streams has a
// recursive lock; a stream's write position advances only after a copy
// into its buffer is complete, and a stream that fflush was writing stays
// on the list that exit flushes. A heap found inconsistent makes glibc
// abort.
#include <ucontext.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <variant>

#include "platform/linux/processor.h"
#include "platform/linux/stack_guard.h"
#include "platform/platform.h"

// The unwinder's own look-up of the unwind information that covers an
// address; it has no public declaration.
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};
// Weak: the unwinders of table-based unwind information (arm's) have none,
// and the throw is then attempted without that check.
extern "C" const void* _Unwind_Find_FDE(void* address, dwarf_eh_bases* bases) __attribute__((weak));

// The bounds of the program's own code, which the linker sets: the C++
// runtime and the unwinder are linked into it, the C library is not.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace platform {

namespace {

// Enough signal stack for the handler, the unwinder that an exception
// thrown from it runs, and a nested fault or two.
constexpr std::size_t Signal_Stack_Size = std::size_t{128} * 1024;

Fault_Handler fault_handler = nullptr;

constexpr int Fault_Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

sigset_t Fault_Signal_Set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : Fault_Signals) sigaddset(&set, signal_number);
  return set;
}

std::optional<Fault> Describe(int signal_number, const siginfo_t& info, const ucontext_t& context) {
  using enum Fault_Code;
  // Sent by a process, not raised by the processor.
  if (info.si_code <= 0) return std::nullopt;
  if (Is_Privileged_Instruction_Fault(signal_number, info, context)) {
    return Fault{Privileged_Instruction};
  }
  const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
  switch (signal_number) {
    case SIGSEGV:
      // A general-protection fault, which comes without an address.
      if (info.si_code == SI_KERNEL) return Fault{Access_Violation, address};
      if (info.si_code != SEGV_MAPERR && info.si_code != SEGV_ACCERR &&
          info.si_code != SEGV_PKUERR) {
        return std::nullopt;
      }
      if (Is_In_Stack_Guard(address)) return Fault{Stack_Overflow, address};
      return Fault{Access_Violation, address};
    case SIGBUS:
      if (info.si_code == BUS_ADRALN) return Fault{Datatype_Misalignment};
      return std::nullopt;
    case SIGFPE:
      if (info.si_code == FPE_INTDIV) {
        return Fault{Is_Quotient_Overflow(context) ? Integer_Overflow : Integer_Divide_By_Zero};
      }
      if (info.si_code == FPE_INTOVF) return Fault{Integer_Overflow};
      return std::nullopt;
    case SIGILL:
      if (info.si_code == ILL_PRVOPC) return Fault{Privileged_Instruction};
      return std::nullopt;
    case SIGTRAP:
      if (info.si_code == TRAP_TRACE) return Fault{Single_Step};
      return std::nullopt;
  }
  return std::nullopt;
}

bool Is_The_Programs_Own_Code(std::uintptr_t address) {
  return address >= reinterpret_cast<std::uintptr_t>(__executable_start) &&
         address < reinterpret_cast<std::uintptr_t>(etext);
}

// Whether the unwinder linked into the program can walk from the faulting
// instruction: only from the program's own code, since the C library's
// frames carry clean-up actions that only the C library's own unwinder can
// run, and only where that code has unwind information. Where the
// processor's context cannot be read, or the unwinder has no look-up, the
// throw is attempted anyway: one that cannot unwind ends in the terminate
// handler, which reports the fault as well.
Fault_Exit Exit_From(const ucontext_t& context) {
  const std::optional<std::uintptr_t> address = Instruction_Address(context);
  if (!address || _Unwind_Find_FDE == nullptr) return Fault_Exit::Unwind;
  dwarf_eh_bases bases{};
  const bool can_unwind = Is_The_Programs_Own_Code(*address) &&
                          _Unwind_Find_FDE(reinterpret_cast<void*>(*address), &bases) != nullptr;
  return can_unwind ? Fault_Exit::Unwind : Fault_Exit::End_Here;
}

// A fault recurs when the faulting instruction runs again, now with the
// default action; a trap, a signal that a process sent, and a fault where
// the processor resumes after the instruction do not, so they are raised
// again.
void Leave_To_Platform(int signal_number, const siginfo_t& info) {
  struct sigaction platform_action {};
  platform_action.sa_handler = SIG_DFL;
  sigemptyset(&platform_action.sa_mask);
  sigaction(signal_number, &platform_action, nullptr);
  if (signal_number == SIGTRAP || info.si_code <= 0 || !Returns_To_The_Faulting_Instruction()) {
    raise(signal_number);
  }
}

void On_Fault_Signal(int signal_number, siginfo_t* info, void* raw_context) {
  Turn_Off_Alignment_Checking();
  auto& context = *static_cast<ucontext_t*>(raw_context);
  if (const std::optional<Fault> fault = Describe(signal_number, *info, context)) {
    // Left by an exception, the handler never restores the signal mask, so
    // the fault signals are unblocked here, once the fault is known.
    const sigset_t fault_signals = Fault_Signal_Set();
    sigprocmask(SIG_UNBLOCK, &fault_signals, nullptr);
    Show_The_Unwinder_The_Faulting_Instruction(*info, context);
    fault_handler(*fault, Exit_From(context));
  }
  Leave_To_Platform(signal_number, *info);
}

}  // namespace

std::optional<Set_Up_Failure> Catch_Processor_Faults(Fault_Handler handler) {
  fault_handler = handler;
  // Mapped rather than static: whoever tears the thread down may unmap the
  // signal stack it finds, as a sanitizer's thread exit does.
  const std::variant<Guarded_Stack, Set_Up_Failure> mapped = Map_Guarded_Stack(Signal_Stack_Size);
  if (const auto* failure = std::get_if<Set_Up_Failure>(&mapped)) return *failure;
  const Guarded_Stack& signal_stack = *std::get_if<Guarded_Stack>(&mapped);
  // The guard page is registered as the signal stack's lowest part. A
  // handler whose stack pointer has run into it is then still on the signal
  // stack, where the kernel cannot fit the next signal's frame and kills
  // the process. Below the signal stack it would count as a handler off its
  // stack, and the next signal frame would start at the top again, over
  // the frames still in use, and fault the same way for ever.
  stack_t stack{};
  stack.ss_sp = signal_stack.guard;
  stack.ss_size =
      static_cast<std::size_t>(signal_stack.stack - signal_stack.guard) + signal_stack.size;
  if (sigaltstack(&stack, nullptr) != 0) {
    return Set_Up_Failure{.step = "sigaltstack", .error_number = errno};
  }

  const sigset_t fault_signals = Fault_Signal_Set();
  struct sigaction action {};
  action.sa_sigaction = On_Fault_Signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // Describing a fault may read the faulting code; no second fault signal
  // is delivered in between.
  action.sa_mask = fault_signals;
  for (const int signal_number : Fault_Signals) {
    if (sigaction(signal_number, &action, nullptr) != 0) {
      return Set_Up_Failure{.step = "sigaction", .error_number = errno};
    }
  }
  // A fault signal that the parent left blocked would make the kernel kill
  // the process at the first fault, without running a handler.
  if (sigprocmask(SIG_UNBLOCK, &fault_signals, nullptr) != 0) {
    return Set_Up_Failure{.step = "sigprocmask", .error_number = errno};
  }
  return std::nullopt;
}

}  // namespace platform
