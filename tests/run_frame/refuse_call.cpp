// Starts a program under a filter of system calls that refuses one kind of
// call with EPERM, as a container's filter may refuse what it does not
// expect:
//
//   refuse_call mmap|mprotect LENGTH PROGRAM [ARGUMENT...]
//   refuse_call sigprocmask HOW PROGRAM [ARGUMENT...]
//
// Each of the stacks that start-up maps has a length of its own, so the
// length distinguishes which of them the refused call was for. A change of
// the signal mask is distinguished by how it changes it, SIG_BLOCK,
// SIG_UNBLOCK or SIG_SETMASK given by number: start-up unblocks the fault
// signals, and setcontext sets the context's mask, which getcontext asks
// for by blocking nothing.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A 32-bit C library maps through mmap2, which counts its offset in pages.
#if defined(SYS_mmap2)
constexpr std::uint32_t Mmap_Call = SYS_mmap2;
#else
constexpr std::uint32_t Mmap_Call = SYS_mmap;
#endif

// A 32-bit C library's getcontext and setcontext still go through the
// older call, whose mask is one word; its sigprocmask takes the newer.
#if defined(SYS_sigprocmask)
const std::vector<std::uint32_t> Mask_Calls = {SYS_rt_sigprocmask, SYS_sigprocmask};
#else
const std::vector<std::uint32_t> Mask_Calls = {SYS_rt_sigprocmask};
#endif

struct Refusable_Call {
  std::string_view name;
  std::vector<std::uint32_t> numbers;
  unsigned argument;  // the one whose value tells the refused call
  bool wide;          // a length; otherwise an int, of which the kernel reads the low half
};

const Refusable_Call Refusable_Calls[] = {
    {"mmap", {Mmap_Call}, 1, true},
    {"mprotect", {SYS_mprotect}, 1, true},
    {"sigprocmask", Mask_Calls, 0, false},
};

// Where the halves of an argument lie in what the filter reads.
std::uint32_t Half_Of(unsigned argument, bool high) {
  const bool first = high == (std::endian::native == std::endian::big);
  return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                    argument * sizeof(std::uint64_t) + (first ? 0 : 4));
}

// Refuses any of the call's numbers whose argument has the value, and
// allows everything else.
std::vector<sock_filter> Filter(const Refusable_Call& call, std::uint64_t value) {
  struct Half {
    std::uint32_t offset;
    std::uint32_t value;
  };
  std::vector<Half> halves = {{Half_Of(call.argument, false), static_cast<std::uint32_t>(value)}};
  if (call.wide) {
    halves.push_back({Half_Of(call.argument, true), static_cast<std::uint32_t>(value >> 32)});
  }
  // Each half is a load and a comparison; a jump counts the instructions
  // that it passes over.
  const auto halves_length = static_cast<std::uint8_t>(2 * halves.size());

  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (std::size_t index = 0; index < call.numbers.size(); ++index) {
    const auto later_numbers = static_cast<std::uint8_t>(call.numbers.size() - 1 - index);
    // Past the last number, a call of another number is allowed.
    const auto otherwise = static_cast<std::uint8_t>(later_numbers == 0 ? halves_length + 1 : 0);
    filter.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.numbers[index], later_numbers, otherwise));
  }
  for (std::size_t index = 0; index < halves.size(); ++index) {
    const auto to_the_allowing = static_cast<std::uint8_t>(halves_length - 2 * index - 1);
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, halves[index].offset));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, halves[index].value, 0, to_the_allowing));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return filter;
}

}  // namespace

int main(int argc, char** argv) {
  const auto* call = argc < 4 ? std::end(Refusable_Calls)
                              : std::ranges::find(Refusable_Calls, std::string_view(argv[1]),
                                                  &Refusable_Call::name);
  if (call == std::end(Refusable_Calls)) {
    std::fputs(
        "usage: refuse_call mmap|mprotect LENGTH PROGRAM [ARGUMENT...]\n"
        "       refuse_call sigprocmask HOW PROGRAM [ARGUMENT...]\n",
        stderr);
    return 2;
  }
  std::vector<sock_filter> filter = Filter(*call, std::stoull(argv[2]));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("refuse_call: seccomp");
    return 2;
  }
  execv(argv[3], argv + 3);
  std::perror("refuse_call: execv");
  return 2;
}
