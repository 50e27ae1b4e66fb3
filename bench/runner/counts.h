// The measures of a copy that stay stable on a busy machine: the user-space
// instructions that a contender executes, counted by callgrind, and the
// system calls that it makes, traced by strace. Neither moves when other
// work shares the machine, so the targets are judged by them alone.
#pragma once

#include <cstdint>
#include <string>

#include "contender.h"
#include "workloads.h"

namespace bench {

struct Counts {
  std::uint64_t instructions = 0;
  std::uint64_t standard_output_writes = 0;
  std::uint64_t output_writes = 0;  // to output.txt
  std::uint64_t input_reads = 0;    // of input.txt
  std::uint64_t other_calls = 0;    // every other system call, start-up's and exit's too
};

// Copies the input.txt of directory twice with the contender, once under
// each tool, standard output to a pipe, and checks both copies. Throws when
// a tool cannot be run or its report cannot be read.
Counts Count(const Contender& contender, const std::string& directory, const Made_Input& input);

}  // namespace bench
