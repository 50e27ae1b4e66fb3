// In the coverage build a process writes its counts from an exit handler,
// which a process that ends otherwise never runs: _exit and _Exit skip the
// handlers, and a fault signal left to the system kills the process. These
// interpose on the C library's calls through which the programs end so
// (the report's last exit, the fault handler's return to the default
// action), and write the counts first.
#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

extern "C" void __gcov_dump();

namespace {

template <typename Function>
Function* Next_Definition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool writing_begun = false;

// The writer allocates: a test that exhausted the heap through an
// address-space limit would make its allocations fail.
void Lift_The_Address_Space_Limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_AS, &limit);
}

// At most once: a fault while the counts are written (in a heap that a
// test destroyed) ends the process through here again, without them.
void Write_Counts() {
  if (writing_begun) return;
  writing_begun = true;
  Lift_The_Address_Space_Limit();
  __gcov_dump();
}

// Runs at a normal exit just before the exit handler that writes the counts,
// whose priority is 100.
__attribute__((destructor(101))) void Before_The_Counts_Are_Written() {
  writing_begun = true;
  Lift_The_Address_Space_Limit();
}

// Replaces the default action that the fault handler restores for a fault
// signal: whether the signal recurs from the faulting instruction or is
// raised again, it ends the process as the default action would, once the
// counts are written.
void Write_Counts_And_End(int signal_number) {
  Write_Counts();
  std::raise(signal_number);
}

}  // namespace

extern "C" {

void _exit(int status) {
  Write_Counts();
  Next_Definition<void(int)>("_exit")(status);
  __builtin_unreachable();
}

void _Exit(int status) noexcept {
  Write_Counts();
  Next_Definition<void(int)>("_Exit")(status);
  __builtin_unreachable();
}

// The C library's header gives the parameters names of its own.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
int sigaction(int signal_number, const struct sigaction* action,
              struct sigaction* old_action) noexcept {
  using Sigaction = int(int, const struct sigaction*, struct sigaction*);
  struct sigaction last_action {};
  if (action != nullptr && (action->sa_flags & SA_SIGINFO) == 0 && action->sa_handler == SIG_DFL) {
    // Runs once, with the signal unblocked; then the default action is
    // restored.
    last_action.sa_handler = Write_Counts_And_End;
    last_action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&last_action.sa_mask);
    action = &last_action;
  }
  return Next_Definition<Sigaction>("sigaction")(signal_number, action, old_action);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}  // extern "C"
