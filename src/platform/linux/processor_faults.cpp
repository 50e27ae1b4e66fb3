// Processor faults arrive as signals. The handler runs on a stack of its
// own, so that a stack overflow can be handled too, describes the fault by
// its code and hands it on; the exception thrown from there unwinds through
// the signal frame into the faulting code. Where that code has no unwind
// information (a call through a null pointer, or into memory that holds no
// code), the unwinder would find nothing to walk: the fault is then handed
// on as if it had happened at the call that led there, or, where that
// cannot be unwound either, from the recovery point. What depends on the
// processor comes from processor.h.
#include <sys/mman.h>
#include <ucontext.h>

#include <csetjmp>
#include <csignal>
#include <optional>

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
// and the unwinder is then left to find its way as before.
extern "C" const void* _Unwind_Find_FDE(void* address, dwarf_eh_bases* bases) __attribute__((weak));

namespace platform {

namespace {

// Room for the handler and for the unwinder that an exception thrown from
// it starts.
constexpr std::size_t Signal_Stack_Size = std::size_t{128} * 1024;

Fault_Handler fault_handler = nullptr;

// Where Run_With_Fault_Recovery continues with a fault that could not be
// handed on where it happened.
struct Recovery_Point {
  sigjmp_buf place;
  int signal_number = 0;
  Fault fault{};
};

Recovery_Point* recovery_point = nullptr;

// The fault being handed on, from the call of the handler until the
// exception thrown from there has left this file's signal handler: a fault
// meanwhile comes from the handing on (the unwinder, say), which would
// only fault again if it were started once more.
std::optional<Fault> fault_in_hand;
int signal_in_hand = 0;

class Handing_On {
 public:
  Handing_On(int signal_number, const Fault& fault) {
    signal_in_hand = signal_number;
    fault_in_hand = fault;
  }
  ~Handing_On() { fault_in_hand.reset(); }
  Handing_On(const Handing_On&) = delete;
  Handing_On& operator=(const Handing_On&) = delete;
};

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

void Restore_Default_Action(int signal_number) {
  struct sigaction platform_action {};
  platform_action.sa_handler = SIG_DFL;
  sigemptyset(&platform_action.sa_mask);
  sigaction(signal_number, &platform_action, nullptr);
}

void Leave_To_Platform(int signal_number, const siginfo_t& info) {
  Restore_Default_Action(signal_number);
  // A fault comes back when the faulting instruction runs again; a trap, a
  // signal that a process sent, and a fault where the processor goes on
  // behind the instruction do not, so they are sent once more.
  if (signal_number == SIGTRAP || info.si_code <= 0 || !Returns_To_The_Faulting_Instruction()) {
    raise(signal_number);
  }
}

// Whether the unwinder finds what to walk from the instruction address of
// context, which it takes as that of the faulting instruction itself.
bool Can_Unwind_From(const ucontext_t& context) {
  const std::optional<std::uintptr_t> address = Instruction_Address(context);
  if (!address || _Unwind_Find_FDE == nullptr) return true;
  dwarf_eh_bases bases{};
  return _Unwind_Find_FDE(reinterpret_cast<void*>(*address), &bases) != nullptr;
}

[[noreturn]] void Recover(int signal_number, const Fault& fault) {
  recovery_point->signal_number = signal_number;
  recovery_point->fault = fault;
  siglongjmp(recovery_point->place, 1);
}

void Hand_On(int signal_number, const Fault& fault) {
  const Handing_On handing_on(signal_number, fault);
  fault_handler(fault);
}

void On_Fault_Signal(int signal_number, siginfo_t* info, void* raw_context) {
  Turn_Off_Alignment_Checking();
  if (fault_in_hand) {
    if (recovery_point != nullptr) Recover(signal_in_hand, *fault_in_hand);
    Leave_To_Platform(signal_number, *info);
    return;
  }
  auto& context = *static_cast<ucontext_t*>(raw_context);
  const std::optional<Fault> fault = Describe(signal_number, *info, context);
  if (fault && Can_Unwind_From(context)) {
    Hand_On(signal_number, *fault);
  } else if (fault) {
    if (Step_Back_To_The_Call(context) && Can_Unwind_From(context)) {
      Hand_On(signal_number, *fault);
    } else if (recovery_point != nullptr) {
      Recover(signal_number, *fault);
    }
    // The context may be the caller's now, from where the fault would not
    // come back, so it is sent once more. The context is not copied to be
    // put back instead: an emulator may hand the handler less of it than
    // the C library's ucontext_t declares (qemu-riscv64 does, at the top
    // of the signal stack).
    Restore_Default_Action(signal_number);
    raise(signal_number);
    return;
  }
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

void Run_With_Fault_Recovery(void (*body)()) {
  Recovery_Point point;
  // Kept no longer than the call: a failure that leaves body leaves it too.
  const struct Clearing {
    ~Clearing() { recovery_point = nullptr; }
  } clearing;
  recovery_point = &point;
  // Taken with the signal mask, which the jump from a handler restores.
  if (sigsetjmp(point.place, 1) == 0) {
    body();
    return;
  }
  recovery_point = nullptr;
  fault_in_hand.reset();
  fault_handler(point.fault);
  // A fault that nothing maps ends the process by its signal.
  Restore_Default_Action(point.signal_number);
  raise(point.signal_number);
}

}  // namespace platform
