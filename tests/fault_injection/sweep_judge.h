// The judge of both fault sweeps: what a run of the fault-injection build
// must leave behind when one call, or every later call on the same target,
// fails. One report and exit status 1, or, where no failed call can fail
// the copy, the run without the failure; standard output and output.txt no
// more than a prefix of the clean run's, each ending at a line end; every
// line that reached standard output also in output.txt; no signal and no
// exception left to the system, no hang, no stream left open and no heap
// block left allocated beyond what the clean run left. Each sweep runs the
// program in its own way and passes the judge what it observed, with the
// names of the calls that differ between the platforms.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "trace.h"

namespace fault_injection {

struct Sweep_Input {
  const char* name;
  // Nothing: there is no input.txt.
  std::optional<std::string> bytes;
  // An output.txt that is there before the run: a failed open or create
  // must leave it as it was.
  std::optional<std::string> earlier_output;
  e2e::Standard_Input standard_input = e2e::Standard_Input::Null_Device;
  // A processor fault in the first write to output.txt, where the seam
  // plants one.
  bool plant = false;
  // The report of the run in which no call fails, with LF line ends; none
  // when it copies.
  std::string clean_report{};
  // Wherever it goes, its bytes are judged as the run's standard output.
  e2e::Standard_Output standard_output = e2e::Standard_Output::Captured;
};

std::ostream& operator<<(std::ostream& out, const Sweep_Input& input);

struct Observed {
  e2e::Run_Result result;
  std::optional<std::string> output;
  std::optional<Trace> trace;
};

// The calls that each platform makes under its own names.
struct Sweep_Platform {
  // The calls that create output.txt, in order: the open that does not
  // truncate it first, the truncation last, which a new file does not need.
  std::vector<std::string_view> create_steps;
  // The calls that free a heap block or release a region, whose failure
  // leaves it allocated until the process exits.
  std::vector<std::string_view> releases;
};

std::string_view Up_To_Last_Line_End(std::string_view text);

bool Opened_Output(const Sweep_Platform& platform, const Trace& trace);
// output.txt is opened without being truncated, and truncated only once it
// has a stream and proved to be no file open for reading: a call on it in
// between that failed and refuses the open leaves it as it was.
bool Created_Output(const Sweep_Platform& platform, const Trace& trace);

// What is wrong with the clean run of input, against which every other run
// is checked; nothing when it can be.
std::vector<std::string> Clean_Run_Deviations(const Sweep_Platform& platform,
                                              const Sweep_Input& input, const Observed& clean);

// Every way in which the run whose call fail_at (counted from 1) was made
// to fail falls short.
std::vector<std::string> Deviations(const Sweep_Platform& platform, const Sweep_Input& input,
                                    const Observed& clean, std::size_t fail_at,
                                    const Observed& run);

// The failure message of a run that deviates.
std::string Deviation_Message(const Sweep_Input& input, const char* mode, std::size_t fail_at,
                              const Traced_Call& planned, const std::vector<std::string>& found,
                              const e2e::Run_Result& result);

// Writes the names of the calls that the case of input made fail to where
// the check over the whole sweep reads them (LINECOPY_SWEPT_CALLS), with
// the names of all the sweep's cases, so that the check can tell whether
// the whole sweep ran.
void Record_Swept_Calls(std::span<const Sweep_Input> inputs, const Sweep_Input& input,
                        const std::set<std::string>& calls);

}  // namespace fault_injection
