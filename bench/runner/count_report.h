// The counted runs' figures and the targets judged by them.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "counts.h"
#include "report.h"
#include "workloads.h"

namespace bench {

// tee is only timed: its figures are the everyday peer's, not a floor.
constexpr int Counted_Contenders = Tee;

struct Counted {
  Workload workload;
  Made_Input input;
  std::array<Counts, Counted_Contenders> counts;  // by Contender_Index
};

void Print_Counts(const std::vector<Counted>& results, std::FILE* to);

// Prints each target with its figure; true when every one is met. The
// instruction targets need inputs of a few MiB, so judge_instructions is
// false on the tiny inputs of a smoke run; the system calls are judged at
// any size.
bool Print_Count_Targets(const std::vector<Counted>& results, bool judge_instructions,
                         std::FILE* to);

}  // namespace bench
