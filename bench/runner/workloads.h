// The inputs that the benchmark copies: their shapes, sizes and generation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Shape {
  Short_Lines,  // random lengths from 0 to 120 bytes
  Page_Lines,   // 4 KiB lines
  One_Line,     // a single line of the whole size
  Two_Lines,    // two short lines: the copy ends before start-up does
};

struct Workload {
  std::string name;
  Shape shape;
  std::uint64_t size;  // bytes of line content and line ends, at least
  int repetitions;
};

struct Made_Input {
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t long_lines = 0;  // longer than 512 bytes: two write requests each
};

// Writes the workload's input to path. The same workload always gives the
// same bytes: printable characters only, every line ended by a line end.
Made_Input Make_Input(const Workload& workload, const std::string& path);

// The timed set, or the same shapes at tiny sizes for a smoke run.
std::vector<Workload> Workloads(bool smoke);

// The set whose instructions and system calls are counted: a few MiB each,
// since counts do not vary; smaller still for a smoke run. Its
// repetitions are unused, as one count is as good as any other.
std::vector<Workload> Counted_Workloads(bool smoke);

}  // namespace bench
