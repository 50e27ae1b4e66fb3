// Starts a program under a filter of system calls that refuses one call of
// one length with EPERM, as a container's filter may refuse what it does
// not expect:
//
//   refuse_call mmap|mprotect LENGTH PROGRAM [ARGUMENT...]
//
// Each of the stacks that start-up maps has a length of its own, so the
// length tells which of them the refused call was for.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// A 32-bit C library maps through mmap2, which counts its offset in pages.
#if defined(SYS_mmap2)
constexpr std::uint32_t Mmap_Call = SYS_mmap2;
#else
constexpr std::uint32_t Mmap_Call = SYS_mmap;
#endif

// Where the halves of the second argument, the length, lie in what the
// filter reads.
constexpr std::uint32_t Length_Low =
    offsetof(seccomp_data, args[1]) + (std::endian::native == std::endian::little ? 0 : 4);
constexpr std::uint32_t Length_High =
    offsetof(seccomp_data, args[1]) + (std::endian::native == std::endian::little ? 4 : 0);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: refuse_call mmap|mprotect LENGTH PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const std::uint32_t call = std::string_view(argv[1]) == "mmap" ? Mmap_Call : SYS_mprotect;
  const auto length = static_cast<std::uint64_t>(std::stoull(argv[2]));
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Length_Low),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(length), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Length_High),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(length >> 32), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("refuse_call: seccomp");
    return 2;
  }
  execv(argv[3], argv + 3);
  std::perror("refuse_call: execv");
  return 2;
}
