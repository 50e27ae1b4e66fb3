// FIFOs and pipes fed from a thread of the test's own.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace test_support {

// Makes a FIFO at path that every user may open.
void Make_Fifo(const std::filesystem::path& path);

// Writes all of bytes to descriptor, and returns whether all were written:
// it stops early when the reader has closed its end.
bool Write_All(int descriptor, std::string_view bytes);

// Writes bytes into the FIFO at path once a reader opens it, then closes
// its end. With echoed, the FIFO stays open after its bytes until *echoed is
// true: a producer that waits for its lines to be echoed. A reader that
// closes early ends the writer, not the tests.
class Fifo_Feeder {
 public:
  Fifo_Feeder(std::filesystem::path path, std::string bytes,
              const std::atomic<bool>* echoed = nullptr);
  // Stops waiting, for a reader or for the echo, so the writer thread exits.
  ~Fifo_Feeder();
  Fifo_Feeder(const Fifo_Feeder&) = delete;
  Fifo_Feeder& operator=(const Fifo_Feeder&) = delete;

 private:
  std::atomic<bool> stopped_ = false;
  std::thread writer_;
};

}  // namespace test_support
