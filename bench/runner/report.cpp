/*
 * Turns the measured rounds of each workload and sink into a table and a list of judged targets.
 * Both take their figures from the same small helpers: medians over the rounds for times and
 * ratios, the greatest value for memory. Print_Targets first judges each result against a floor
 * program, then picks the longest and shortest one-line results and the largest short-line result
 * of each sink for the tee, memory and growth targets. A Target_Printer prints each verdict and
 * gathers them into the one that is returned.
 */
#include "report.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bench {

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

// Takes its own copy to sort, so the caller's order stays. values must not be empty. An even count
// gives the mean of the middle two: 1, 2, 4, 9 has middle 2 and gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Median_Seconds(const Result& result, Contender_Index who) {
  std::vector<double> seconds;
  seconds.reserve(result.rounds.size());
  for (const Round& round : result.rounds) seconds.push_back(round[who].seconds);
  return Median(seconds);
}

// The median of the ratios taken within each round, so that a slow moment of
// the machine weighs on both sides of a ratio alike.
double Median_Ratio(const Result& result, Contender_Index who, Contender_Index over) {
  std::vector<double> ratios;
  ratios.reserve(result.rounds.size());
  for (const Round& round : result.rounds) {
    ratios.push_back(round[who].seconds / round[over].seconds);
  }
  return Median(ratios);
}

// The ratio with linecopy on top; below 1 means that linecopy was the faster.
double Median_Ratio(const Result& result, Contender_Index over) {
  return Median_Ratio(result, Linecopy, over);
}

// The worst round counts, not the median, so a single round with high memory use is enough to miss
// a memory target. Dividing KiB by 1024 gives MiB.
double Peak_MiB(const Result& result, Contender_Index who) {
  std::uint64_t peak = 0;
  for (const Round& round : result.rounds) peak = std::max(peak, round[who].peak_resident_kib);
  return static_cast<double>(peak) / KiB;
}

double In_MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / MiB;
}

// GiB is used only for whole multiples, so 1.5 GiB reads "1536 MiB" instead of being rounded. The
// MiB and KiB forms do round to a whole number.
std::string Size_Text(std::uint64_t bytes) {
  char text[32];
  if (bytes >= GiB && bytes % GiB == 0) {
    std::snprintf(text, sizeof text, "%llu GiB", static_cast<unsigned long long>(bytes / GiB));
  } else if (bytes >= MiB) {
    std::snprintf(text, sizeof text, "%.0f MiB", In_MiB(bytes));
  } else if (bytes >= KiB) {
    std::snprintf(text, sizeof text, "%.0f KiB", static_cast<double>(bytes) / KiB);
  } else {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  }
  return text;
}

// The pieces are only views, but text made by Size_Text within the call's arguments lives until
// the whole expression ends, after the copy here is done.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

// The result of the given shape and sink with the greatest or least size.
const Result* Extreme(const std::vector<Result>& results, Shape shape, Sink sink, bool greatest) {
  const Result* found = nullptr;
  for (const Result& result : results) {
    if (result.workload.shape != shape || result.sink != sink) continue;
    // The comparisons are strict, so the first of several equal sizes is kept. The pointer leads
    // into results and is good only as long as that vector is unchanged; it is null when nothing
    // matches.
    if (found == nullptr || (greatest ? result.input.bytes > found->input.bytes
                                      : result.input.bytes < found->input.bytes)) {
      found = &result;
    }
  }
  return found;
}

class Target_Printer {
 public:
  explicit Target_Printer(std::FILE* to) : to_(to) {}
  // relation and limit are only printed. The verdict is met, so the caller must pass a comparison
  // that agrees with them.
  void Check(const std::string& what, double figure, const char* relation, double limit, bool met) {
    std::fprintf(to_, "  %-64s %10.3f %2s %-10.3f %s\n", what.c_str(), figure, relation, limit,
                 met ? "met" : "MISSED");
    // One miss holds for good; later targets that are met cannot undo it.
    all_met_ = all_met_ && met;
  }
  bool All_Met() const { return all_met_; }

 private:
  std::FILE* to_;
  bool all_met_ = true;
};

}  // namespace

void Print_Table(const std::vector<Result>& results, std::FILE* to) {
  // What the chunk floor takes beyond the getline floor is the cost of the
  // mechanism itself; what linecopy takes beyond the chunk floor is its own.
  std::fprintf(to, "%-12s %8s %9s %-9s %6s | %8s %8s %8s %8s | %7s %7s %7s %7s | %7s %7s %7s %7s\n",
               "workload", "size", "lines", "stdout", "rounds", "linecopy", "getline", "chunk",
               "tee", "lc/getl", "chk/get", "lc/chk", "lc/tee", "lc", "getline", "chunk", "tee");
  std::fprintf(to, "%-12s %8s %9s %-9s %6s | %8s %8s %8s %8s | %7s %7s %7s %7s | %7s %7s %7s %7s\n",
               "", "", "", "", "", "median s", "floor", "floor", "", "median", "median", "median",
               "median", "MiB", "MiB", "MiB", "MiB");
  for (const Result& result : results) {
    // The values must follow the order of both heading lines above, and the widths must be changed
    // in all three formats together.
    std::fprintf(to,
                 "%-12s %8s %9llu %-9s %6zu | %8.3f %8.3f %8.3f %8.3f | %7.3f %7.3f %7.3f %7.3f | "
                 "%7.1f %7.1f %7.1f %7.1f\n",
                 result.workload.name.c_str(), Size_Text(result.input.bytes).c_str(),
                 static_cast<unsigned long long>(result.input.lines), Sink_Name(result.sink),
                 result.rounds.size(), Median_Seconds(result, Linecopy),
                 Median_Seconds(result, Getline_Floor), Median_Seconds(result, Chunk_Floor),
                 Median_Seconds(result, Tee), Median_Ratio(result, Getline_Floor),
                 Median_Ratio(result, Chunk_Floor, Getline_Floor),
                 Median_Ratio(result, Chunk_Floor), Median_Ratio(result, Tee),
                 Peak_MiB(result, Linecopy), Peak_MiB(result, Getline_Floor),
                 Peak_MiB(result, Chunk_Floor), Peak_MiB(result, Tee));
  }
}

bool Print_Targets(const std::vector<Result>& results, std::FILE* to) {
  Target_Printer targets(to);
  std::fprintf(to, "targets:\n");
  for (const Result& result : results) {
    // Short lines cost little more to read in chunks than whole; the
    // chunks of longer lines cost what the mechanism costs, and there
    // linecopy must do better than its plain form.
    Contender_Index floor = Getline_Floor;
    // Short_Lines keeps this limit and the getline floor; the other shapes replace one or both
    // below.
    double limit = 1.10;
    switch (result.workload.shape) {
      case Shape::Two_Lines:
        // All start-up and exit, where the C++ program has more to set up
        // than the C one however it is linked.
        limit = 1.15;
        break;
      case Shape::Short_Lines:
        break;
      case Shape::Page_Lines:
      case Shape::One_Line:
        floor = Chunk_Floor;
        // Below 1, so being level with the chunk floor is a miss: 1.8 s against 2.0 s gives 0.9
        // and is met, 2.0 s against 2.0 s is not.
        limit = 0.95;
        break;
    }
    const double over_floor = Median_Ratio(result, floor);
    targets.Check(Joined({"linecopy/", floor == Chunk_Floor ? "chunk floor, " : "getline floor, ",
                          result.workload.name, " ", Size_Text(result.input.bytes), ", ",
                          Sink_Name(result.sink)}),
                  over_floor, "<=", limit, over_floor <= limit);
  }
  for (Sink sink : {Sink::Null_Device, Sink::Pipe}) {
    const Result* longest = Extreme(results, Shape::One_Line, sink, true);
    const Result* shortest = Extreme(results, Shape::One_Line, sink, false);
    const Result* many = Extreme(results, Shape::Short_Lines, sink, true);
    // Without both shapes for this sink, its targets below are left out and do not count as
    // missed.
    if (longest == nullptr || shortest == nullptr || many == nullptr) continue;
    const std::string line = Size_Text(longest->input.bytes);

    const double over_tee = Median_Ratio(*longest, Tee);
    targets.Check(Joined({"linecopy/tee, one line ", line, ", ", Sink_Name(sink)}), over_tee,
                  "<=", 1.50, over_tee <= 1.50);

    // Room for the line, a quarter more and 8 MiB besides: a line of 1 GiB may take 1.25 * 1024 +
    // 8 = 1288 MiB, so holding it twice would miss.
    const double memory_limit = 1.25 * In_MiB(longest->input.bytes) + 8;
    const double line_peak = Peak_MiB(*longest, Linecopy);
    targets.Check(Joined({"linecopy peak MiB, one line ", line, ", ", Sink_Name(sink)}), line_peak,
                  "<=", memory_limit, line_peak <= memory_limit);

    // This limit does not grow with the input, so a program that kept the lines it had copied
    // would miss it on a large enough file.
    const double many_peak = Peak_MiB(*many, Linecopy);
    targets.Check(Joined({"linecopy peak MiB, short lines ", Size_Text(many->input.bytes), ", ",
                          Sink_Name(sink)}),
                  many_peak, "<", 8, many_peak < 8);

    // The two sizes were timed in separate rounds, so medians are divided here instead of pairing
    // rounds as Median_Ratio does.
    auto per_byte = [](const Result& result) {
      return Median_Seconds(result, Linecopy) / static_cast<double>(result.input.bytes);
    };
    // Near 1 when time grows in step with length. With 2 s for 1024 MiB and 0.12 s for 64 MiB it
    // is about 1.04; time growing with the square of the length would give 16. If there is only
    // one size, both pointers are the same result and the figure is 1.
    const double growth = per_byte(*longest) / per_byte(*shortest);
    targets.Check(Joined({"linecopy time per byte, one line ", line, " / ",
                          Size_Text(shortest->input.bytes), ", ", Sink_Name(sink)}),
                  growth, "<=", 1.20, growth <= 1.20);
  }
  return targets.All_Met();
}

}  // namespace bench
