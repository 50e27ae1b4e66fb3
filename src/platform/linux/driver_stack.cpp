// The program runs on a stack mapped here, on the main thread: the stack has
// exactly the size asked for whatever RLIMIT_STACK says, and its guard area is
// known, so that a fault in it is distinguished as a stack overflow. No second
// thread is started for it, since the C library takes a slower path in every
// stream and system call once a process has started one.
//
// The switch is made with setcontext, and the way back is the caller's context
// saved by getcontext, rather than with swapcontext: the address sanitizer
// warns on standard error whenever swapcontext is used. It is notified of each
// switch instead, through its fiber interface, which is declared weak and so is
// absent from every other build.
#include <ucontext.h>

#include <cerrno>

#include "platform/linux/stack_guard.h"
#include "platform/platform.h"

extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, std::size_t size)
    __attribute__((weak));
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old,
                                     std::size_t* size_old) __attribute__((weak));
}

namespace platform {

namespace {

std::uintptr_t guard_begin = 0;
std::uintptr_t guard_end = 0;

struct Stack_Run {
  int (*body)();
  std::optional<int> result = std::nullopt;  // set once the body has returned
  // What the sanitizer saves of the caller's stack across the switch.
  void* caller_fake_stack = nullptr;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};

// makecontext's entry function takes no pointer, so it finds the run here.
Stack_Run* current_run = nullptr;

void Announce_Switch(void** fake_stack_save, const void* bottom, std::size_t size) {
  if (__sanitizer_start_switch_fiber != nullptr) {
    __sanitizer_start_switch_fiber(fake_stack_save, bottom, size);
  }
}

void Complete_Switch(void* fake_stack_save, const void** bottom_old, std::size_t* size_old) {
  if (__sanitizer_finish_switch_fiber != nullptr) {
    __sanitizer_finish_switch_fiber(fake_stack_save, bottom_old, size_old);
  }
}

void Run_Body() {
  Stack_Run& run = *current_run;
  Complete_Switch(nullptr, &run.caller_bottom, &run.caller_size);
  run.result = run.body();
  // The stack is left for good: the sanitizer need save nothing of it.
  Announce_Switch(nullptr, run.caller_bottom, run.caller_size);
}

void Forget_Run() {
  guard_begin = guard_end = 0;
  current_run = nullptr;
}

Set_Up_Failure Refused_Switch(const char* step) {
  const int error_number = errno;
  Forget_Run();
  return Set_Up_Failure{.step = step, .error_number = error_number};
}

// Switches to the stack and runs the body there; otherwise returns why the
// switch failed.
std::variant<int, Set_Up_Failure> Run_There(const Guarded_Stack& stack, int (*body)()) {
  Stack_Run run{body};
  ucontext_t caller;
  ucontext_t driver;
  if (getcontext(&driver) != 0) return Set_Up_Failure{.step = "getcontext", .error_number = errno};
  driver.uc_stack.ss_sp = stack.stack;
  driver.uc_stack.ss_size = stack.size;
  // When the body returns, the caller's context is resumed: its getcontext
  // below returns a second time.
  driver.uc_link = &caller;
  makecontext(&driver, Run_Body, 0);
  current_run = &run;
  guard_begin = reinterpret_cast<std::uintptr_t>(stack.guard);
  guard_end = reinterpret_cast<std::uintptr_t>(stack.stack);
  if (getcontext(&caller) != 0) return Refused_Switch("getcontext");
  if (!run.result) {
    Announce_Switch(&run.caller_fake_stack, stack.stack, stack.size);
    setcontext(&driver);  // returns only when the switch failed
    return Refused_Switch("setcontext");
  }
  Complete_Switch(run.caller_fake_stack, nullptr, nullptr);
  Forget_Run();
  return *run.result;
}

}  // namespace

bool Is_In_Stack_Guard(std::uintptr_t address) {
  return address >= guard_begin && address < guard_end;
}

std::variant<int, Set_Up_Failure> Run_On_Stack(std::size_t size, int (*body)()) {
  const std::variant<Guarded_Stack, Set_Up_Failure> mapped = Map_Guarded_Stack(size);
  if (const auto* failure = std::get_if<Set_Up_Failure>(&mapped)) return *failure;
  const Guarded_Stack& stack = *std::get_if<Guarded_Stack>(&mapped);
  std::variant<int, Set_Up_Failure> outcome = Run_There(stack, body);
  Unmap_Guarded_Stack(stack);
  return outcome;
}

}  // namespace platform
