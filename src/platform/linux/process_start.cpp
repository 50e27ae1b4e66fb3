#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/platform.h"

namespace platform {

namespace {

// A closed standard descriptor would be taken by the next file opened, and
// the lines meant for standard output would then be written into that file.
// The null device opened the other way round keeps the descriptor taken
// while every read or write on it still fails as on a closed one.
void Occupy_Closed_Standard_Descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    // The lower descriptors are all taken by now, so the open lands here.
    const int taken = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != descriptor) close(taken);
  }
}

}  // namespace

void Prepare_Process() {
  Occupy_Closed_Standard_Descriptors();
  // A standard output whose reader has gone then fails its write with
  // EPIPE, which ends the program through the failure report after the
  // open files have been completed.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
