/*
 * Turns the timed rounds of each result into a table of wall times and into verdicts on peak
 * memory. Both start from the same rounds: helpers gather one contender's figures across them and
 * reduce these to a spread or a maximum. The table prints every contender of every result and
 * decides nothing. The memory targets take only linecopy's peaks on the largest inputs, and their
 * verdicts gather in a Target_Printer whose answer is returned.
 */
#include "report.h"

#include <algorithm>
#include <string>

#include "targets.h"
#include "units.h"

namespace bench {

// Indexed by Contender_Index, so the order must follow that enumeration.
const char* const Contender_Names[Contender_Count] = {"linecopy", "getline floor", "chunk floor",
                                                      "tee"};

namespace {

struct Spread {
  double least = 0;
  double median = 0;
  double greatest = 0;
};

// Sorts its own copy, so the caller's order is kept. It needs at least one value, since front()
// and the even branch would otherwise have nothing to read. The values 1, 2, 3, 4 give middle 2
// and the median (2 + 3) / 2 = 2.5.
Spread Spread_Of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {values.front(), median, values.back()};
}

Spread Milliseconds(const Result& result, Contender_Index who) {
  std::vector<double> milliseconds;
  for (const Round& round : result.rounds) milliseconds.push_back(1000 * round[who].seconds);
  return Spread_Of(milliseconds);
}

// Ratios are taken within each round, so that a slow moment of the machine
// weighs on both sides of one alike.
Spread Linecopy_Over(const Result& result, Contender_Index other) {
  std::vector<double> ratios;
  for (const Round& round : result.rounds) {
    // Below 1 means that linecopy was faster: 0.2 s against 0.4 s gives 0.5.
    ratios.push_back(round[Linecopy].seconds / round[other].seconds);
  }
  return Spread_Of(ratios);
}

// The peaks are in KiB, so dividing by 1024 gives MiB; no rounds give 0.
double Peak_MiB(const Result& result, Contender_Index who) {
  std::uint64_t peak = 0;
  for (const Round& round : result.rounds) peak = std::max(peak, round[who].peak_resident_kib);
  return static_cast<double>(peak) / KiB;
}

// The result of the given shape and sink with the greatest size.
const Result* Largest(const std::vector<Result>& results, Shape shape, Sink sink) {
  // Stays null when nothing matches. Otherwise it points into results, and the first of equal
  // sizes wins.
  const Result* found = nullptr;
  for (const Result& result : results) {
    if (result.workload.shape != shape || result.sink != sink) continue;
    if (found == nullptr || result.input.bytes > found->input.bytes) found = &result;
  }
  return found;
}

}  // namespace

void Print_Table(const std::vector<Result>& results, std::FILE* to) {
  std::fprintf(to,
               "wall times, for information only (a shared machine moves them; "
               "no target is judged by them):\n");
  std::fprintf(to, "%-12s %8s %9s %-9s %6s  %-13s | %8s %8s %8s | %21s | %7s\n", "workload", "size",
               "lines", "stdout", "rounds", "contender", "least", "median", "most",
               "linecopy / contender", "peak");
  std::fprintf(to, "%-12s %8s %9s %-9s %6s  %-13s | %8s %8s %8s | %6s %6s %7s | %7s\n", "", "", "",
               "", "", "", "ms", "ms", "ms", "least", "median", "most", "MiB");
  for (const Result& result : results) {
    for (int index = 0; index < Contender_Count; ++index) {
      const auto who = static_cast<Contender_Index>(index);
      const Spread time = Milliseconds(result, who);
      std::string over;
      // linecopy against itself would be 1 throughout, so its column stays blank.
      if (who != Linecopy) {
        const Spread ratio = Linecopy_Over(result, who);
        char text[32];
        std::snprintf(text, sizeof text, "%6.3f %6.3f %7.3f", ratio.least, ratio.median,
                      ratio.greatest);
        over = text;
      }
      const bool first = index == 0;
      std::fprintf(to, "%-12s %8s %9s %-9s %6s  %-13s | %8.2f %8.2f %8.2f | %21s | %7.1f\n",
                   first ? result.workload.name.c_str() : "",
                   first ? Size_Text(result.input.bytes).c_str() : "",
                   first ? std::to_string(result.input.lines).c_str() : "",
                   first ? Sink_Name(result.sink) : "",
                   first ? std::to_string(result.rounds.size()).c_str() : "", Contender_Names[who],
                   time.least, time.median, time.greatest, over.c_str(), Peak_MiB(result, who));
    }
  }
}

bool Print_Memory_Targets(const std::vector<Result>& results, std::FILE* to) {
  Target_Printer targets(to);
  std::fprintf(to, "memory targets (the greatest resident size over the rounds):\n");
  for (Sink sink : {Sink::Null_Device, Sink::Pipe}) {
    const Result* line = Largest(results, Shape::One_Line, sink);
    const Result* many = Largest(results, Shape::Short_Lines, sink);
    // A sink that lacks either shape is passed over and leaves the verdict as it was.
    if (line == nullptr || many == nullptr) continue;

    // The peak may grow with the line: 256 MiB allows 1.25 * 256 + 8 = 328 MiB.
    const double memory_limit = 1.25 * In_MiB(line->input.bytes) + 8;
    const double line_peak = Peak_MiB(*line, Linecopy);
    targets.Check(
        "linecopy peak MiB, one line " + Size_Text(line->input.bytes) + ", " + Sink_Name(sink),
        line_peak, "<=", memory_limit, line_peak <= memory_limit);

    // Short lines get a fixed limit, whatever the size of the input. Check only prints the
    // relation, so its text and the comparison must change together.
    const double many_peak = Peak_MiB(*many, Linecopy);
    targets.Check(
        "linecopy peak MiB, short lines " + Size_Text(many->input.bytes) + ", " + Sink_Name(sink),
        many_peak, "<", 8, many_peak < 8);
  }
  return targets.All_Met();
}

}  // namespace bench
