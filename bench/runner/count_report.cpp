#include "count_report.h"

#include <string>

#include "targets.h"
#include "units.h"

namespace bench {

namespace {

// Set from the unchanged program's counts with some 2 % to spare, so that
// five more instructions in a hundred on the per-line path miss them.
struct Instruction_Target {
  Contender_Index floor;
  double limit;
};

Instruction_Target For(Shape shape) {
  switch (shape) {
    case Shape::Two_Lines:
      // All loading, start-up and exit, where the C++ program has more to
      // set up than the C one.
      return {Getline_Floor, 1.60};
    case Shape::Short_Lines:
      // Where the work of each line weighs most, against the minimum that a
      // line copy does.
      return {Getline_Floor, 1.75};
    // Where the chunks weigh most, against the plain form of the
    // mechanism, which linecopy outperforms.
    case Shape::Page_Lines:
      return {Chunk_Floor, 0.935};
    case Shape::One_Line:
      return {Chunk_Floor, 0.81};
  }
  return {Getline_Floor, 0};
}

// The run frame's start-up (the driver's stack, the fault handlers and
// their signal stack) and the checks of the two files take some thirty calls
// more than the C floor's; anything that grows with the lines shows up far
// beyond that.
constexpr std::uint64_t Most_Other_Calls_Beyond_Floor = 34;

double Over(const Counted& result, Contender_Index floor) {
  return static_cast<double>(result.counts[Linecopy].instructions) /
         static_cast<double>(result.counts[floor].instructions);
}

std::string Named(const std::string& what, const Counted& result) {
  return what + ", " + result.workload.name + " " + Size_Text(result.input.bytes);
}

}  // namespace

void Print_Counts(const std::vector<Counted>& results, std::FILE* to) {
  std::fprintf(to,
               "counted: instructions by callgrind, system calls by strace, standard output to "
               "a pipe:\n");
  std::fprintf(to, "%-12s %8s %9s  %-13s | %12s %8s | %9s %9s %9s %6s\n", "workload", "size",
               "lines", "contender", "instructions", "lc / it", "stdout", "output", "input",
               "other");
  std::fprintf(to, "%-12s %8s %9s  %-13s | %12s %8s | %9s %9s %9s %6s\n", "", "", "", "", "", "",
               "writes", "writes", "reads", "calls");
  for (const Counted& result : results) {
    for (int index = 0; index < Counted_Contenders; ++index) {
      const auto who = static_cast<Contender_Index>(index);
      const Counts& counts = result.counts[who];
      char over[16] = "";
      if (who != Linecopy) std::snprintf(over, sizeof over, "%8.3f", Over(result, who));
      std::fprintf(to, "%-12s %8s %9s  %-13s | %12llu %8s | %9llu %9llu %9llu %6llu\n",
                   index == 0 ? result.workload.name.c_str() : "",
                   index == 0 ? Size_Text(result.input.bytes).c_str() : "",
                   index == 0 ? std::to_string(result.input.lines).c_str() : "",
                   Contender_Names[who], static_cast<unsigned long long>(counts.instructions), over,
                   static_cast<unsigned long long>(counts.standard_output_writes),
                   static_cast<unsigned long long>(counts.output_writes),
                   static_cast<unsigned long long>(counts.input_reads),
                   static_cast<unsigned long long>(counts.other_calls));
    }
  }
}

bool Print_Count_Targets(const std::vector<Counted>& results, bool judge_instructions,
                         std::FILE* to) {
  Target_Printer targets(to);
  std::fprintf(to, "targets:\n");
  for (const Counted& result : results) {
    const Counts& linecopy = result.counts[Linecopy];
    const Counts& floor = result.counts[Chunk_Floor];
    if (judge_instructions) {
      const Instruction_Target target = For(result.workload.shape);
      const double over = Over(result, target.floor);
      targets.Check(
          Named(std::string("linecopy/") + Contender_Names[target.floor] + " instructions", result),
          over, "<=", target.limit, over <= target.limit);
    }
    // Standard output is unbuffered: one request a line, two for a line
    // longer than 512 bytes. The file's requests and the reads are the
    // stream library's, so the floor, with the same streams and blocks,
    // makes exactly as many.
    targets.Check_Exact(Named("linecopy stdout writes = lines + lines over 512 B", result),
                        linecopy.standard_output_writes,
                        result.input.lines + result.input.long_lines);
    targets.Check_Exact(Named("linecopy output.txt writes = chunk floor's", result),
                        linecopy.output_writes, floor.output_writes);
    targets.Check_Exact(Named("linecopy input.txt reads = chunk floor's", result),
                        linecopy.input_reads, floor.input_reads);
    // Fewer calls than the floor's count as none beyond them.
    const std::uint64_t beyond =
        linecopy.other_calls > floor.other_calls ? linecopy.other_calls - floor.other_calls : 0;
    targets.Check_At_Most(Named("linecopy other calls beyond the chunk floor's", result), beyond,
                          Most_Other_Calls_Beyond_Floor);
  }
  return targets.All_Met();
}

}  // namespace bench
