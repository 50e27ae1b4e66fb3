// The program runs on a stack mapped here, on the main thread: the stack
// has exactly the size asked for whatever RLIMIT_STACK says, and its guard
// area is known, so that a fault in it can be told for a stack overflow.
// No second thread is started for it, since the C library takes a slower
// path in every stream and system call once a process has had one.
//
// The switch is made with setcontext, and the way back is the caller's
// context taken by getcontext, rather than with swapcontext: the address
// sanitizer warns on standard error whenever swapcontext is used. It is
// told of each switch instead, through its fiber interface, which is
// looked up weakly and so is absent from every other build.
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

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

// Larger than any frame of the program, so that a frame that runs past the
// end of the stack lands here rather than in whatever lies below.
constexpr std::size_t Guard_Size = std::size_t{64} * 1024;

std::uintptr_t guard_begin = 0;
std::uintptr_t guard_end = 0;

struct Stack_Run {
  int (*body)();
  std::optional<int> result = std::nullopt;  // set once the body has returned
  // What the sanitizer keeps of the caller's stack across the switch.
  void* caller_fake_stack = nullptr;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};

// The context entry takes no pointer, so the run is found here.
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
  // The stack is left for good: nothing of it is to be kept.
  Announce_Switch(nullptr, run.caller_bottom, run.caller_size);
}

std::size_t Round_Up_To_Pages(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

}  // namespace

bool Is_In_Stack_Guard(std::uintptr_t address) {
  return address >= guard_begin && address < guard_end;
}

std::optional<int> Run_On_Stack(std::size_t size, int (*body)()) {
  const std::size_t stack_size = Round_Up_To_Pages(size);
  // Address space only: pages are committed as the stack reaches them.
  void* region = mmap(nullptr, Guard_Size + stack_size, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (region == MAP_FAILED) return std::nullopt;
  char* const stack = static_cast<char*>(region) + Guard_Size;

  Stack_Run run{body};
  ucontext_t caller;
  ucontext_t driver;
  if (mprotect(stack, stack_size, PROT_READ | PROT_WRITE) == 0 && getcontext(&driver) == 0) {
    driver.uc_stack.ss_sp = stack;
    driver.uc_stack.ss_size = stack_size;
    // When the body returns, the caller's context is resumed: its
    // getcontext below returns a second time.
    driver.uc_link = &caller;
    makecontext(&driver, Run_Body, 0);
    current_run = &run;
    guard_begin = reinterpret_cast<std::uintptr_t>(region);
    guard_end = reinterpret_cast<std::uintptr_t>(stack);
    if (getcontext(&caller) == 0 && !run.result) {
      Announce_Switch(&run.caller_fake_stack, stack, stack_size);
      setcontext(&driver);  // returns only when the switch failed
    }
    if (run.result) Complete_Switch(run.caller_fake_stack, nullptr, nullptr);
    guard_begin = guard_end = 0;
    current_run = nullptr;
  }
  munmap(region, Guard_Size + stack_size);
  return run.result;
}

}  // namespace platform
