// The figures of a benchmark run: medians, ratios, peaks and the targets.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "contender.h"
#include "workloads.h"

namespace bench {

// The getline floor reads whole lines with the C library; the chunk floor
// reads them in the plain form of linecopy's mechanism.
enum Contender_Index { Linecopy, Getline_Floor, Chunk_Floor, Tee, Contender_Count };

// One repetition: every contender once, on the same input and sink.
using Round = std::array<Measured, Contender_Count>;

struct Result {
  Workload workload;
  Made_Input input;
  Sink sink;
  std::vector<Round> rounds;
};

void Print_Table(const std::vector<Result>& results, std::FILE* to);

// Prints each target with its figure; true when every one is met.
bool Print_Targets(const std::vector<Result>& results, std::FILE* to);

}  // namespace bench
