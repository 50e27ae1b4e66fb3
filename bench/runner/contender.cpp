/*
 * Starts one program as a child process with the wanted standard streams and times it from just
 * before the fork until it has been reaped. Run opens the sink, the child turns itself into the
 * program through Become, and the parent empties the pipe through Drain before it waits. The
 * parent throws its failures, while the child can tell of its own only by its exit status.
 */
#include "contender.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void Become(const Contender& contender, const std::string& directory,
                         int standard_output) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  const int standard_input =
      open(contender.reads_standard_input ? "input.txt" : "/dev/null", O_RDONLY | O_CLOEXEC);
  // dup2 leaves close-on-exec off on the copies, so the program keeps them while the descriptors
  // they came from close at the exec.
  if (standard_input < 0 || dup2(standard_input, STDIN_FILENO) < 0 ||
      dup2(standard_output, STDOUT_FILENO) < 0) {
    _exit(126);
  }
  std::vector<char*> arguments;
  arguments.reserve(contender.command.size() + 1);
  for (const std::string& argument : contender.command) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  execvp(arguments[0], arguments.data());
  // Run throws on every status but 0, and _exit does not flush stdio buffers copied from the
  // parent.
  _exit(127);
}

std::uint64_t Drain(int from) {
  char buffer[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return total;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("reading the pipe");
    }
    total += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

const char* Sink_Name(Sink sink) {
  return sink == Sink::Pipe ? "pipe" : "/dev/null";
}

Measured Run(const Contender& contender, Sink sink, const std::string& directory) {
  int ends[2];
  if (sink == Sink::Pipe) {
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe");
  } else {
    ends[0] = -1;
    ends[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (ends[1] < 0) Fail("/dev/null");
  }

  Measured measured;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) Become(contender, directory, ends[1]);
  // Drain meets the end of the pipe only when no write end is open, so the parent gives up its own
  // first. Waiting before draining would hang once the child had filled the pipe.
  close(ends[1]);
  if (sink == Sink::Pipe) {
    measured.piped_bytes = Drain(ends[0]);
    close(ends[0]);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait");
  }
  measured.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(contender.name + " failed (wait status " + std::to_string(status) +
                             ")");
  }
  // Linux counts ru_maxrss in KiB.
  measured.peak_resident_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
  return measured;
}

}  // namespace bench
