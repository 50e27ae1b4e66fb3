#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/platform.h"

namespace platform {

namespace {

// A closed standard descriptor would be allocated to the next file opened, and
// the lines meant for standard output would then be written into that file. An
// end of a pipe keeps the descriptor in use and needs no device: the writing
// end fails every read and the reading end every write, with the error of a
// closed descriptor. The other end is closed again at once.
bool Occupy(int descriptor) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  // The lower descriptors are all in use by now, so the pipe's first end is
  // allocated this one, unless the descriptor was open after all; then nothing
  // is put in its place.
  const bool landed = ends[0] == descriptor;
  const int wanted = descriptor == 0 ? ends[1] : ends[0];
  const bool occupied = !landed || wanted == descriptor || dup2(wanted, descriptor) == descriptor;
  const int error_number = errno;
  for (const int end : ends) {
    if (!landed || end != descriptor) close(end);
  }
  errno = error_number;
  return occupied;
}

}  // namespace

// The C++ runtime's exception state lives in the thread's static TLS, which the
// loader allocated before the program started: nothing to allocate here.
bool Prepare_Process() {
  // A write to a standard output whose reader has gone then fails with
  // EPIPE, and one past the file-size limit with EFBIG; either ends the
  // program through the failure report after the open files have been
  // completed.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && !Occupy(descriptor)) return false;
  }
  return true;
}

}  // namespace platform
