// Runs one contender once on the input.txt of a directory and measures it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Sink { Null_Device, Pipe };

struct Contender {
  std::string name;
  std::vector<std::string> command;  // the program's path first
  bool reads_standard_input;         // input.txt on standard input, as tee needs it
};

struct Measured {
  double seconds = 0;
  std::uint64_t peak_resident_kib = 0;
  std::uint64_t piped_bytes = 0;  // what came through the pipe, when the sink is one
};

// Runs the contender in directory with standard output on sink; throws when
// it cannot be started or does not exit with status 0.
Measured Run(const Contender& contender, Sink sink, const std::string& directory);

const char* Sink_Name(Sink sink);

}  // namespace bench
