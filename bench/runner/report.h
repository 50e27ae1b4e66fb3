// The figures of the timed runs: wall times with their spread, which a
// shared machine perturbs, so they are only printed; peaks, and the memory
// targets that they are judged by.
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

extern const char* const Contender_Names[Contender_Count];

// One repetition: every contender once, on the same input and sink.
using Round = std::array<Measured, Contender_Count>;

struct Result {
  Workload workload;
  Made_Input input;
  Sink sink;
  std::vector<Round> rounds;
};

void Print_Table(const std::vector<Result>& results, std::FILE* to);

// Prints each memory target with its figure; true when every one is met.
bool Print_Memory_Targets(const std::vector<Result>& results, std::FILE* to);

}  // namespace bench
