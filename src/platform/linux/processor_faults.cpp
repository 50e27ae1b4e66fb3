// Processor faults arrive as signals. The handler runs on a stack of its
// own, so that a stack overflow can be handled too, describes the fault by
// its code and hands it on; the exception thrown from there unwinds through
// the signal frame into the faulting code. What depends on the processor
// comes from processor.h.
#include <sys/mman.h>
#include <ucontext.h>

#include <csignal>
#include <optional>

#include "platform/linux/processor.h"
#include "platform/linux/stack_guard.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Room for the handler and for the unwinder that an exception thrown from
// it starts.
constexpr std::size_t Signal_Stack_Size = std::size_t{128} * 1024;

Fault_Handler fault_handler = nullptr;

constexpr int Fault_Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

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

void Leave_To_Platform(int signal_number, const siginfo_t& info) {
  struct sigaction platform_action {};
  platform_action.sa_handler = SIG_DFL;
  sigemptyset(&platform_action.sa_mask);
  sigaction(signal_number, &platform_action, nullptr);
  // A fault comes back when the faulting instruction runs again; a trap or
  // a signal that a process sent does not, so it is sent once more.
  if (signal_number == SIGTRAP || info.si_code <= 0) raise(signal_number);
}

void On_Fault_Signal(int signal_number, siginfo_t* info, void* context) {
  Turn_Off_Alignment_Checking();
  const std::optional<Fault> fault =
      Describe(signal_number, *info, *static_cast<const ucontext_t*>(context));
  if (fault) fault_handler(*fault);
  Leave_To_Platform(signal_number, *info);
}

}  // namespace

void Catch_Processor_Faults(Fault_Handler handler) {
  fault_handler = handler;
  // Mapped rather than static: whoever takes the thread down may release
  // the signal stack it finds, as a sanitizer's thread exit does.
  void* signal_stack = mmap(nullptr, Signal_Stack_Size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (signal_stack != MAP_FAILED) {
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = Signal_Stack_Size;
    sigaltstack(&stack, nullptr);
  }

  struct sigaction action {};
  action.sa_sigaction = On_Fault_Signal;
  // Left by an exception, the handler never restores the signal mask, so
  // the signal must not be blocked while it runs: the next fault of the
  // same kind is caught as well.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : Fault_Signals) sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
