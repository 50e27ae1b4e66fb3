/*
 * Compares outputs and words failures for the tests, showing a mismatch from shortly before its
 * first differing byte.
 */
#include <algorithm>

#include "harness.h"

namespace e2e {

testing::AssertionResult Same_Bytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return testing::AssertionSuccess();
  // Stops at the shorter end: for "ab" against "abc" the offset is 2, the shorter length.
  const auto [at, ignored] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t offset = static_cast<std::size_t>(at - expected.begin());
  // Leaves up to 16 matching bytes in front: a difference at byte 40 is shown from byte 24, one at
  // byte 5 from byte 0.
  const std::size_t from = offset < 16 ? 0 : offset - 16;
  auto around = [&](std::string_view bytes) {
    // Since from lies below any nonzero length, only an empty string shows as (ended).
    return from < bytes.size() ? Escaped(bytes.substr(from), 48) : std::string("(ended)");
  };
  return testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at byte " << offset << "\n  expected from byte " << from << ": "
         << around(expected) << "\n  actual from byte   " << from << ": " << around(actual);
}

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
