// Prints each target on a line of its own with its figure, and records
// whether every one was met, so that all are printed whichever are missed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

class Target_Printer {
 public:
  explicit Target_Printer(std::FILE* to) : to_(to) {}

  void Check(const std::string& what, double figure, const char* relation, double limit, bool met) {
    std::fprintf(to_, "  %-72s %10.3f %2s %-10.3f %s\n", what.c_str(), figure, relation, limit,
                 Verdict(met));
  }
  // A count that the design fixes: only the exact figure meets it.
  void Check_Exact(const std::string& what, std::uint64_t figure, std::uint64_t expected) {
    Print_Count(what, figure, "==", expected, figure == expected);
  }
  void Check_At_Most(const std::string& what, std::uint64_t figure, std::uint64_t limit) {
    Print_Count(what, figure, "<=", limit, figure <= limit);
  }
  bool All_Met() const { return all_met_; }

 private:
  void Print_Count(const std::string& what, std::uint64_t figure, const char* relation,
                   std::uint64_t limit, bool met) {
    std::fprintf(to_, "  %-72s %10llu %2s %-10llu %s\n", what.c_str(),
                 static_cast<unsigned long long>(figure), relation,
                 static_cast<unsigned long long>(limit), Verdict(met));
  }
  const char* Verdict(bool met) {
    all_met_ = all_met_ && met;
    return met ? "met" : "MISSED";
  }

  std::FILE* to_;
  bool all_met_ = true;
};

}  // namespace bench
