// The fault sweep of the Windows build: linecopy_faults.exe, each call site
// of a copy made to fail in turn, once and persistently, each run checked
// by the judge that the Linux sweep shares (sweep_judge.h). A call site is
// failed where the copy first reaches it with each thing it works on (a
// query of a standard stream is not one of input.txt), not at every later
// pass, so that the sweep stays within its budget under wine. Some inputs
// are also copied with a fault planted in the first write to output.txt,
// and the calls of that run swept too: the memory probe is reached only
// when a fault comes.
#include <cstdlib>
#include <iostream>
#include <set>

#include "harness.h"
#include "sweep_judge.h"
#include "trace.h"

namespace fault_injection {
namespace {

using e2e::Scratch_Directory;

const Sweep_Platform Windows{.create_steps = {"_wopen", "_wfdopen", "_get_osfhandle", "GetFileType",
                                              "GetFileInformationByHandleEx", "_chsize_s"},
                             .releases = {"VirtualFree"}};

const std::string Earlier_Output = "output of an earlier run\n";
const std::string Long_Lines = std::string(1000, 'a') + "\n" + std::string(5000, 'b');
const std::string Planted_Fault_Report = "\nraised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";

const Sweep_Input Inputs[] = {
    {"one_line", "one line\n", Earlier_Output},
    {"one_line_fault_planted", "one line\n", Earlier_Output, {}, true, Planted_Fault_Report},
    // The line buffer grows, and the last line has no terminator.
    {"long_lines_unterminated", Long_Lines, std::nullopt},
    {"long_lines_unterminated_fault_planted",
     Long_Lines,
     std::nullopt,
     {},
     true,
     Planted_Fault_Report},
    {"empty", "", std::nullopt},
    // The look-ahead for a page mark after a terminator, and its push-back.
    {"page_marks", "a\n\fb\n\f\fc\n\f", Earlier_Output},
    // A refused open asks whether the name is a folder's.
    {"input_missing",
     std::nullopt,
     Earlier_Output,
     {},
     false,
     "\nraised FAILURES.IO_FAILURES.NAME_ERROR : input.txt: No such file or directory\n"},
};

Observed Run_Copy(const Sweep_Input& input, std::size_t fail_at, const char* mode) {
  Scratch_Directory directory;
  if (input.bytes) directory.Write_Input(*input.bytes);
  if (input.earlier_output) directory.Write_Output(*input.earlier_output);
  Scratch_Directory traces;
  const std::filesystem::path trace_path = traces.Path_Of("trace");
  // The program inherits the environment; an empty value removes a name.
  _putenv_s("LINECOPY_FAULT_AT", std::to_string(fail_at).c_str());
  _putenv_s("LINECOPY_FAULT_MODE", mode);
  _putenv_s("LINECOPY_FAULT_TRACE", trace_path.string().c_str());
  _putenv_s("LINECOPY_FAULT_PLANT", input.plant ? "1" : "");
  e2e::Run_Options options;
  options.time_limit = std::chrono::seconds(30);
  return {e2e::Run(directory, options), directory.Read_Output(), Read_Trace(trace_path)};
}

class Windows_Fault_Sweep : public testing::TestWithParam<Sweep_Input> {};

TEST_P(Windows_Fault_Sweep, Every_Call_Site_Failing_Ends_The_Copy_Cleanly) {
  const Sweep_Input& input = GetParam();
  const Observed clean = Run_Copy(input, 0, "once");
  for (const std::string& deviation : Clean_Run_Deviations(Windows, input, clean)) {
    ADD_FAILURE() << input.name << ": " << deviation << "\n  "
                  << testing::PrintToString(clean.result);
  }
  if (HasFailure()) return;
  std::set<std::string> sites;
  std::set<std::string> swept_calls;
  long runs = 0;
  const std::vector<Traced_Call>& calls = clean.trace->calls;
  for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
    const Traced_Call& planned = calls[fail_at - 1];
    // The report's own writes: a report that cannot be written is lost,
    // and only the exit status tells; the report rows see to it.
    if (planned.target == "stderr") continue;
    if (!sites.insert(planned.call + '@' + planned.site + " of " + planned.target).second) continue;
    swept_calls.insert(planned.call);
    for (const char* mode : {"once", "persist"}) {
      const Observed run = Run_Copy(input, fail_at, mode);
      ++runs;
      const std::vector<std::string> deviations = Deviations(Windows, input, clean, fail_at, run);
      if (!deviations.empty()) {
        ADD_FAILURE() << Deviation_Message(input, mode, fail_at, planned, deviations, run.result);
      }
    }
  }
  Record_Swept_Calls(Inputs, input, swept_calls);
  std::cout << "windows fault sweep: " << runs << " runs over " << sites.size()
            << " call sites and what they worked on\n";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Windows_Fault_Sweep, testing::ValuesIn(Inputs),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace fault_injection
