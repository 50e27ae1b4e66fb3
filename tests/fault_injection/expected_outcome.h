// What a run of the copy must show when one platform call fails: whether the
// copy fails at all, and the report it must end with.
#pragma once

#include <optional>
#include <regex>
#include <string>

#include "trace.h"

namespace fault_injection {

struct Expected_Outcome {
  // False when none of the calls that failed can fail the copy; then the run
  // must look exactly like the clean one.
  bool copy_fails = true;
  // The whole of standard error.
  std::regex report;
  std::string report_text;  // the same, readable, for messages
  // Closing the open files at the program's end failed: the walk over them
  // stops there, and process exit closes the rest.
  bool closing_failed = false;
};

// Why a failure of this call cannot fail the copy; nothing when it can.
std::optional<std::string> Cannot_Fail_Because(const Traced_Call& call);
// Whether a failure of this call prevents the file that it works on from
// being opened, or created.
bool Refuses_Its_Create(const Traced_Call& call);

// The first failed call that can fail the copy decides the report; calls
// that fail after it (a persistent fault) can only turn it into the report
// of a failed close at the program's end.
Expected_Outcome Expect(const Trace& trace);

}  // namespace fault_injection
