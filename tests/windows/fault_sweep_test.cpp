// The fault sweep of the Windows build: linecopy_faults.exe, each call
// site of a copy made to fail in turn, once and for good, with the
// expected outcomes of the table shared with the Linux sweep. A call site
// is failed where the copy first reaches it with each thing it works on (a
// query of a standard stream is not one of input.txt), not at every later
// pass, so that the sweep stays within its budget under wine. Some inputs
// are also copied with a fault planted in the first write to output.txt,
// and the calls of that run swept too: the memory probe is reached only
// when a fault comes.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "expected_outcome.h"
#include "harness.h"
#include "trace.h"

namespace fault_injection {
namespace {

using e2e::Escaped;
using e2e::Run_Result;
using e2e::Scratch_Directory;

struct Sweep_Input {
  const char* name;
  // Nothing: there is no input.txt.
  std::optional<std::string> bytes;
  std::optional<std::string> earlier_output;
  // A fault in the first write to output.txt.
  bool plant = false;
  // The report of the run in which no call fails; none when it copies.
  std::string clean_report{};
};

std::ostream& operator<<(std::ostream& out, const Sweep_Input& input) {
  return out << input.name;
}

const std::string Earlier_Output = "output of an earlier run\n";
const std::string Long_Lines = std::string(1000, 'a') + "\n" + std::string(5000, 'b');
const std::string Planted_Fault_Report = "\nraised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";

const Sweep_Input Inputs[] = {
    {"one_line", "one line\n", Earlier_Output},
    {"one_line_fault_planted", "one line\n", Earlier_Output, true, Planted_Fault_Report},
    // The line storage grows, and the last line has no terminator.
    {"long_lines_unterminated", Long_Lines, std::nullopt},
    {"long_lines_unterminated_fault_planted", Long_Lines, std::nullopt, true, Planted_Fault_Report},
    {"empty", "", std::nullopt},
    // The look-ahead for a page mark after a terminator, and its push-back.
    {"page_marks", "a\n\fb\n\f\fc\n\f", Earlier_Output},
    // A refused open asks whether the name is a folder's.
    {"input_missing", std::nullopt, Earlier_Output, false,
     "\nraised FAILURES.IO_FAILURES.NAME_ERROR : input.txt: No such file or directory\n"},
};

// Where each case leaves the names of the calls that it made fail, for the
// check that the sweep as a whole fails every swept call.
void Record_Swept_Calls(const Sweep_Input& input, const std::set<std::string>& calls) {
  const char* directory = std::getenv("LINECOPY_SWEPT_CALLS");
  if (directory == nullptr) return;
  std::filesystem::create_directories(directory);
  std::ofstream record(std::filesystem::path(directory) / (std::string(input.name) + ".txt"));
  for (const std::string& call : calls) record << call << '\n';
}

struct Observed {
  Run_Result result;
  std::optional<std::string> output;
  std::optional<Trace> trace;
};

Observed Run_Copy(const Sweep_Input& input, std::size_t fail_at, const char* mode) {
  Scratch_Directory directory;
  if (input.bytes) directory.Write_Input(*input.bytes);
  if (input.earlier_output) directory.Write_Output(*input.earlier_output);
  Scratch_Directory traces;
  const std::filesystem::path trace_path = traces.Path_Of("trace");
  // The program inherits the environment; an empty value takes a name out.
  _putenv_s("LINECOPY_FAULT_AT", std::to_string(fail_at).c_str());
  _putenv_s("LINECOPY_FAULT_MODE", mode);
  _putenv_s("LINECOPY_FAULT_TRACE", trace_path.string().c_str());
  _putenv_s("LINECOPY_FAULT_PLANT", input.plant ? "1" : "");
  e2e::Run_Options options;
  options.time_limit = std::chrono::seconds(30);
  return {e2e::Run(directory, options), directory.Read_Output(), Read_Trace(trace_path)};
}

std::string_view Up_To_Last_Line_End(std::string_view text) {
  const std::size_t end = text.rfind('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The table's reports end lines as the program writes them on Linux.
std::string Without_Carriage_Returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

bool Failed_On(const Trace& trace, std::string_view call, std::string_view target) {
  return std::ranges::any_of(trace.calls, [&](const Traced_Call& made) {
    return made.failed && made.call == call && made.target == target;
  });
}

bool Opened_Output(const Trace& trace) {
  return std::ranges::any_of(trace.calls, [](const Traced_Call& call) {
    return call.call == "_wopen" && call.target == "output.txt" && !call.failed;
  });
}

// output.txt is opened without being emptied, and emptied only once it
// has a stream and proved to be no file open for reading.
bool Created_Output(const Trace& trace) {
  if (!Opened_Output(trace)) return false;
  return std::ranges::none_of(trace.calls, [](const Traced_Call& call) {
    return call.failed && call.target == "output.txt" && !Cannot_Fail_Because(call) &&
           call.call != "fwrite" && call.call != "fputc" && call.call != "fflush" &&
           call.call != "fclose";
  });
}

// The planted fault comes in the first write to output.txt that the plan
// lets through; the table sees it there as a failed call.
Trace With_Planted_Fault(Trace trace) {
  const auto write = std::ranges::find_if(trace.calls, [](const Traced_Call& call) {
    return call.call == "fwrite" && call.target == "output.txt" && !call.failed;
  });
  if (write != trace.calls.end()) {
    trace.calls.insert(std::next(write), Traced_Call{"fault", "output.txt", write->site, true});
  }
  return trace;
}

std::vector<std::string> Deviations(const Sweep_Input& input, const Observed& clean,
                                    std::size_t fail_at, const Observed& run) {
  std::vector<std::string> found;
  const Run_Result& result = run.result;
  if (result.timed_out) found.emplace_back("did not end (killed)");
  if (!run.trace) {
    found.push_back("left no record of its calls; exit status " +
                    std::to_string(result.exit_status));
    return found;
  }
  const Trace& trace = *run.trace;
  const Traced_Call& planned = clean.trace->calls[fail_at - 1];
  if (trace.calls.size() < fail_at || !trace.calls[fail_at - 1].failed ||
      trace.calls[fail_at - 1].call != planned.call) {
    found.push_back("call " + std::to_string(fail_at) + " was not the failing " + planned.call);
    return found;
  }
  const Expected_Outcome expected = Expect(input.plant ? With_Planted_Fault(trace) : trace);
  // A run whose failed calls cannot fail the copy looks like the run
  // without them; with a fault planted, that run fails too.
  const int expected_status = expected.copy_fails ? 1 : clean.result.exit_status;
  if (result.exit_status != expected_status) {
    found.push_back("exit status " + std::to_string(result.exit_status) + ", not " +
                    std::to_string(expected_status));
  }
  if (expected.copy_fails
          ? !std::regex_match(Without_Carriage_Returns(result.standard_error), expected.report)
          : result.standard_error != clean.result.standard_error) {
    found.push_back("standard error " + Escaped(result.standard_error) + " is not " +
                    (expected.copy_fails ? "the report " + Escaped(expected.report_text)
                                         : "the run's without the failure"));
  }
  if (!clean.result.standard_output.starts_with(result.standard_output)) {
    found.emplace_back("standard output is not a prefix of the clean run's");
  }
  if (!Created_Output(trace)) {
    const std::optional<std::string> untouched =
        input.earlier_output || !Opened_Output(trace) ? input.earlier_output : std::string();
    if (run.output != untouched) {
      found.push_back("output.txt was changed though its create failed or never came: " +
                      (run.output ? Escaped(*run.output) : "(none)"));
    }
  } else if (!run.output || !clean.output ||
             (*run.output != "\r\n" && !clean.output->starts_with(*run.output))) {
    found.emplace_back("output.txt is not a prefix of the clean run's");
  } else if (!Failed_On(trace, "fclose", "output.txt") &&
             !Failed_On(trace, "fflush", "output.txt") &&
             run.output->size() < Up_To_Last_Line_End(result.standard_output).size()) {
    found.emplace_back("a line that reached standard output is missing from output.txt");
  }
  const bool closing_failed =
      expected.report_text.find("PROGRAM_ERROR : finalize") != std::string::npos;
  if (!closing_failed && !trace.open_at_exit.empty()) {
    found.push_back("left " + trace.open_at_exit.front() + " open");
  }
  // A close that fails in the program-end closing stops the walk, and the
  // records of the files there stay held.
  // A release that fails leaves its region held, which is why it cannot
  // fail the copy.
  const bool release_failed = Failed_On(trace, "VirtualFree", "release");
  if (!closing_failed && !release_failed && trace.held_blocks > clean.trace->held_blocks) {
    found.push_back("held " + std::to_string(trace.held_blocks) + " heap blocks or regions at " +
                    "exit, the run without the failure " +
                    std::to_string(clean.trace->held_blocks));
  }
  return found;
}

class Windows_Fault_Sweep : public testing::TestWithParam<Sweep_Input> {};

TEST_P(Windows_Fault_Sweep, Every_Call_Site_Failing_Ends_The_Copy_Cleanly) {
  const Sweep_Input& input = GetParam();
  const Observed clean = Run_Copy(input, 0, "once");
  ASSERT_TRUE(clean.trace.has_value())
      << "the run without a failure left no record: " << testing::PrintToString(clean.result);
  ASSERT_EQ(Without_Carriage_Returns(clean.result.standard_error), input.clean_report);
  ASSERT_EQ(clean.result.exit_status, input.clean_report.empty() ? 0 : 1);
  // A report ends the process where it stands, with what it held; a copy
  // that ends well has let go of everything.
  if (input.clean_report.empty()) {
    ASSERT_EQ(clean.trace->held_blocks, 0);
    ASSERT_TRUE(clean.trace->open_at_exit.empty());
  }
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
      const std::vector<std::string> deviations = Deviations(input, clean, fail_at, run);
      if (deviations.empty()) continue;
      std::ostringstream message;
      message << input.name << ", " << mode << ": failing call " << fail_at << " (" << planned.call
              << " of " << planned.target << " at " << planned.site << "):";
      for (const std::string& deviation : deviations) message << "\n  " << deviation;
      message << "\n  " << testing::PrintToString(run.result);
      ADD_FAILURE() << message.str();
    }
  }
  Record_Swept_Calls(input, swept_calls);
  std::cout << "windows fault sweep: " << runs << " runs over " << sites.size()
            << " call sites and what they worked on\n";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Windows_Fault_Sweep, testing::ValuesIn(Inputs),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace fault_injection
