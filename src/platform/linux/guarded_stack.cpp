#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/stack_guard.h"

namespace platform {

namespace {

// Larger than any frame of the program, so that a frame that runs past the
// end of a stack lands here rather than in whatever lies below.
constexpr std::size_t Guard_Size = std::size_t{64} * 1024;

std::size_t Round_Up_To_Pages(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

Set_Up_Failure Refusal(const char* step) {
  if (errno == ENOMEM) return Set_Up_Failure{.no_memory = true};
  return Set_Up_Failure{.step = step, .error_number = errno};
}

}  // namespace

std::variant<Guarded_Stack, Set_Up_Failure> Map_Guarded_Stack(std::size_t size) {
  const std::size_t stack_size = Round_Up_To_Pages(size);
  // Address space only: pages are committed as the stack reaches them.
  void* region = mmap(nullptr, Guard_Size + stack_size, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (region == MAP_FAILED) return Refusal("mmap");
  char* const guard = static_cast<char*>(region);
  char* const stack = guard + Guard_Size;
  if (mprotect(stack, stack_size, PROT_READ | PROT_WRITE) != 0) {
    const Set_Up_Failure failure = Refusal("mprotect");
    munmap(region, Guard_Size + stack_size);
    return failure;
  }
  return Guarded_Stack{guard, stack, stack_size};
}

void Unmap_Guarded_Stack(const Guarded_Stack& stack) {
  munmap(stack.guard, Guard_Size + stack.size);
}

}  // namespace platform
