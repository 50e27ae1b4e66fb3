// linecopy.exe under wine on one long line, for its peak memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "workloads.h"

namespace bench {

struct Wine_Result {
  Workload workload;
  Made_Input input;
  std::uint64_t peak_resident_kib = 0;  // the greatest over the rounds
};

// Copies one line with the Windows program under wine (command: wine's,
// then the program's path), standard output to /dev/null, and checks each
// copy. wine runs the program in the process it starts, so that process's
// peak resident size is the program's peak working set and wine's own few
// MiB.
Wine_Result Measure_Under_Wine(const std::vector<std::string>& command,
                               const std::string& directory, bool smoke);

void Print_Under_Wine(const Wine_Result& result, std::FILE* to);
// Prints the target with its figure; true when it is met.
bool Print_Target_Under_Wine(const Wine_Result& result, std::FILE* to);

}  // namespace bench
