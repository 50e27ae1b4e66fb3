/*
 * Feeds a FIFO from a background thread that polls for a reader, writes its bytes, may hold the
 * FIFO open until an echo is reported, and closes it.
 */
#include "fifo_feeder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>

namespace test_support {

using namespace std::chrono_literals;

void Make_Fifo(const std::filesystem::path& path) {
  if (mkfifo(path.c_str(), 0666) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make FIFO " + path.string());
  }
}

bool Write_All(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    // A short write is continued: if 4 of 10 bytes go out, the next round offers the other 6.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Fifo_Feeder::Fifo_Feeder(std::filesystem::path path, std::string bytes,
                         const std::atomic<bool>* echoed) {
  // Process-wide: a write without a reader then fails with EPIPE, and Write_All returns false.
  signal(SIGPIPE, SIG_IGN);
  writer_ = std::thread([this, path = std::move(path), bytes = std::move(bytes), echoed] {
    // A FIFO cannot be opened for writing without a reader, so the writer
    // waits for one to open it (or for the feeder to stop).
    int descriptor = -1;
    while (!stopped_) {
      descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      // ENXIO means no reader yet; another error ends the thread with nothing written.
      if (descriptor >= 0 || errno != ENXIO) break;
      std::this_thread::sleep_for(1ms);
    }
    if (descriptor < 0) return;
    // Clears O_NONBLOCK, or a full pipe would fail with EAGAIN and cut the bytes short.
    fcntl(descriptor, F_SETFL, 0);
    Write_All(descriptor, bytes);
    while (echoed != nullptr && !stopped_ && !*echoed) {
      std::this_thread::sleep_for(1ms);
    }
    close(descriptor);
  });
}

Fifo_Feeder::~Fifo_Feeder() {
  stopped_ = true;
  writer_.join();
}

}  // namespace test_support
