// Measures how deep the fault handler reaches into its signal stack: loaded
// into the program with LD_PRELOAD, it fills the writable part of the stack
// that the program passes to sigaltstack with a pattern, and as the process
// exits finds the lowest byte that no longer holds it. Each end of the process (exit,
// _exit, _Exit, raise, and the handler's restoring of a default action
// before a fault ends it) appends a line "DEEPEST SIZE DRIVER" (bytes, and
// the frame driver's name, if any) to the file that SIGNAL_STACK_METER_LOG
// names; a process may append more than one, the last being its deepest.
//
// Under qemu it is preloaded into the guest program, passed as qemu -E
// LD_PRELOAD=...; the frame suite and the sweep run their programs with it
// when the environment (or the emulator's command) carries it:
//
//   export LD_PRELOAD=$PWD/build-release/tests/support/libsignal_stack_meter.so
//   SIGNAL_STACK_METER_LOG=/tmp/depths ctest --preset default -R '^(frame|faults)\.'
//   sort -n /tmp/depths | tail -1
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint64_t Pattern = 0x5aa5c33c5aa5c33cULL;

std::uint64_t* stack_words = nullptr;
std::size_t stack_size = 0;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Append_Number(char*& at, std::size_t number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count != 0) *at++ = digits[--count];
}

// Where the writable mapping that ends at top begins: the stack's lowest
// page may be a guard page, which is left unfilled.
std::uintptr_t Writable_Below(std::uintptr_t top) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) std::abort();
  unsigned long begin = 0;
  unsigned long end = 0;
  char permissions[8] = {};
  std::uintptr_t writable = top;
  while (std::fscanf(maps, "%lx-%lx %7s%*[^\n]", &begin, &end, permissions) == 3) {
    if (begin < top && top <= end && permissions[1] == 'w') writable = begin;
  }
  std::fclose(maps);
  return writable;
}

// Only what is safe in a signal handler: the process may be on its way out
// from inside the fault handler.
void Record_Deepest_Use() {
  if (stack_words == nullptr) return;
  const char* log = std::getenv("SIGNAL_STACK_METER_LOG");
  if (log == nullptr) return;
  std::size_t untouched = 0;
  const std::size_t words = stack_size / sizeof(std::uint64_t);
  while (untouched < words && stack_words[untouched] == Pattern) ++untouched;
  char line[128];
  char* at = line;
  Append_Number(at, stack_size - untouched * sizeof(std::uint64_t));
  *at++ = ' ';
  Append_Number(at, stack_size);
  *at++ = ' ';
  const char* driver = std::getenv("RUN_FRAME_DRIVER");
  const std::size_t length = driver == nullptr ? 0 : std::min(std::strlen(driver), std::size_t{80});
  std::memcpy(at, driver, length);
  at += length;
  *at++ = '\n';
  const int file = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (file < 0) return;
  (void)!write(file, line, static_cast<std::size_t>(at - line));
  close(file);
}

struct Record_At_Exit {
  ~Record_At_Exit() { Record_Deepest_Use(); }
} record_at_exit;

}  // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int sigaltstack(const stack_t* stack, stack_t* old_stack) noexcept {
  static const auto real = Next<int (*)(const stack_t*, stack_t*)>("sigaltstack");
  if (stack != nullptr && (stack->ss_flags & SS_DISABLE) == 0) {
    const auto bottom = reinterpret_cast<std::uintptr_t>(stack->ss_sp);
    const std::uintptr_t top = bottom + stack->ss_size;
    const std::uintptr_t writable = std::max(bottom, Writable_Below(top));
    stack_words = reinterpret_cast<std::uint64_t*>(writable);
    stack_size = top - writable;
    for (std::size_t word = 0; word < stack_size / sizeof(std::uint64_t); ++word) {
      stack_words[word] = Pattern;
    }
  }
  return real(stack, old_stack);
}

int sigaction(int signal_number, const struct sigaction* action,
              struct sigaction* old_action) noexcept {
  static const auto real =
      Next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
  if (action != nullptr && action->sa_handler == SIG_DFL) Record_Deepest_Use();
  return real(signal_number, action, old_action);
}

int raise(int signal_number) noexcept {
  static const auto real = Next<int (*)(int)>("raise");
  Record_Deepest_Use();
  return real(signal_number);
}

void _exit(int status) {
  static const auto real = Next<void (*)(int)>("_exit");
  Record_Deepest_Use();
  real(status);
  __builtin_unreachable();
}

void _Exit(int status) noexcept {
  static const auto real = Next<void (*)(int)>("_Exit");
  Record_Deepest_Use();
  real(status);
  __builtin_unreachable();
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
