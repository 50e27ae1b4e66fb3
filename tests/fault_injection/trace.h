// The record that the fault-injection build leaves at exit (seam/run_record.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fault_injection {

struct Traced_Call {
  std::string call;    // the C library function, e.g. "fgets"
  std::string target;  // what it worked on, e.g. "input.txt", "stdout", "heap"
  std::string site;    // where the program made it, stable across runs
  bool failed = false;
};

struct Trace {
  std::vector<Traced_Call> calls;         // in the order they were made
  std::vector<std::string> open_at_exit;  // streams the program left open
  // Descriptors that the program opened and left open, held by no stream,
  // each with what it was opened on; Linux's seam lists them.
  std::vector<std::string> descriptors_left;
  long held_blocks = -1;  // heap blocks not released at exit
};

// Nothing when the program left no record, or one that does not parse.
std::optional<Trace> Read_Trace(const std::filesystem::path& path);

}  // namespace fault_injection
