#include "harness.h"

namespace e2e {

void PrintTo(const Run_Result& result, std::ostream* out) {
  *out << "{exit status " << result.exit_status << ", signal " << result.terminating_signal
       << (result.timed_out ? ", timed out" : "") << ", peak " << result.peak_resident_kib
       << " KiB, stdout " << result.standard_output.size() << " bytes "
       << Escaped(result.standard_output, 80) << ", stderr " << Escaped(result.standard_error)
       << (result.start_failure.empty() ? "" : ", not started: " + result.start_failure) << "}";
}

// The line "x" becomes "\nx\n", the blank line in front included.
std::string Report(std::string_view line) {
  // Built piece by piece: GCC 12 warns wrongly of overlapping copies when
  // the pieces are joined with +.
  std::string report = "\n";
  report += line;
  report += '\n';
  return report;
}

}  // namespace e2e
