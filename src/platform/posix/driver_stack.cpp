// The program runs on a thread of its own whose stack is mapped here: it
// has exactly the size asked for whatever RLIMIT_STACK says, and its guard
// area is known, so that a fault in it can be told for a stack overflow.
// The main thread only waits for it.
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/stack_guard.h"

namespace platform {

namespace {

// Larger than any frame of the program, so that a frame that runs past the
// end of the stack lands here rather than in whatever lies below.
constexpr std::size_t Guard_Size = std::size_t{64} * 1024;

std::uintptr_t guard_begin = 0;
std::uintptr_t guard_end = 0;

struct Stack_Run {
  int (*body)();
  int result;
};

void* Run_Body(void* argument) {
  Stack_Run& run = *static_cast<Stack_Run*>(argument);
  run.result = run.body();
  return nullptr;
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

  bool started = false;
  Stack_Run run{body, 0};
  pthread_attr_t attributes;
  if (mprotect(stack, stack_size, PROT_READ | PROT_WRITE) == 0 &&
      pthread_attr_init(&attributes) == 0) {
    pthread_t thread;
    guard_begin = reinterpret_cast<std::uintptr_t>(region);
    guard_end = reinterpret_cast<std::uintptr_t>(stack);
    started = pthread_attr_setstack(&attributes, stack, stack_size) == 0 &&
              pthread_create(&thread, &attributes, Run_Body, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    guard_begin = guard_end = 0;
  }
  munmap(region, Guard_Size + stack_size);
  if (!started) return std::nullopt;
  return run.result;
}

}  // namespace platform
