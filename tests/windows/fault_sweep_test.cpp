// The fault sweep of the Windows build: linecopy_faults.exe, each call site
// of a copy made to fail in turn, once and persistently, each run checked
// by the judge that the Linux sweep shares (sweep_judge.h). A call site is
// failed where the copy first reaches it with each thing it works on (a
// query of a standard stream is not one of input.txt), not at every later
// pass, so that the sweep stays within its budget under wine. Some inputs
// are also copied with a fault planted in the first write to output.txt,
// and the calls of that run swept too: the memory probe is reached only
// when a fault comes.
#include <algorithm>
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
    // Standard output is a file that the program inherits: its query tells
    // the file's identity, whose volume needs the heap.
    {"standard_output_to_a_file",
     "one line\n",
     Earlier_Output,
     {},
     false,
     {},
     e2e::Standard_Output::Own_File},
    // A refused open asks whether the name is a folder's.
    {"input_missing",
     std::nullopt,
     Earlier_Output,
     {},
     false,
     "\nraised FAILURES.IO_FAILURES.NAME_ERROR : input.txt: No such file or directory\n"},
};

// plan: the numbers of the calls to fail, separated by commas.
Observed Run_Copy(const Sweep_Input& input, const std::string& plan, const char* mode) {
  Scratch_Directory directory;
  if (input.bytes) directory.Write_Input(*input.bytes);
  if (input.earlier_output) directory.Write_Output(*input.earlier_output);
  Scratch_Directory traces;
  const std::filesystem::path trace_path = traces.Path_Of("trace");
  // The program inherits the environment; an empty value removes a name.
  _putenv_s("LINECOPY_FAULT_AT", plan.c_str());
  _putenv_s("LINECOPY_FAULT_MODE", mode);
  _putenv_s("LINECOPY_FAULT_TRACE", trace_path.string().c_str());
  _putenv_s("LINECOPY_FAULT_PLANT", input.plant ? "1" : "");
  e2e::Run_Options options;
  options.standard_output = input.standard_output;
  options.time_limit = std::chrono::seconds(30);
  return {e2e::Run(directory, options), directory.Read_Output(), Read_Trace(trace_path)};
}

class Windows_Fault_Sweep : public testing::TestWithParam<Sweep_Input> {};

TEST_P(Windows_Fault_Sweep, Every_Call_Site_Failing_Ends_The_Copy_Cleanly) {
  const Sweep_Input& input = GetParam();
  const Observed clean = Run_Copy(input, "0", "once");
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
      const Observed run = Run_Copy(input, std::to_string(fail_at), mode);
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

// The number, counted from 1, of the first call at or after from that is
// call on target; 0 when there is none.
std::size_t Call_At(const Trace& trace, std::size_t from, std::string_view call,
                    std::string_view target) {
  for (std::size_t at = from; at <= trace.calls.size(); ++at) {
    const Traced_Call& made = trace.calls[at - 1];
    if (made.call == call && made.target == target) return at;
  }
  return 0;
}

// wine gives a handle inherited through a shell's redirection no volume and
// no final path, so the fallback query allocates nothing for it; a handle
// given by CreateProcessW has both. Failing its file query takes the
// fallback with a final path to allocate for, and then that allocation fails.
TEST(Windows_Fault_Sweep_Fallback, Volume_Without_Heap_Is_Reported_As_Heap_Exhausted) {
  const Sweep_Input& input = *std::ranges::find_if(Inputs, [](const Sweep_Input& each) {
    return each.standard_output == e2e::Standard_Output::Own_File;
  });
  const Observed clean = Run_Copy(input, "0", "once");
  ASSERT_TRUE(clean.trace);
  const std::size_t query_at = Call_At(*clean.trace, 1, "GetFileInformationByHandle", "stdout");
  ASSERT_NE(query_at, 0U);
  // The fallback makes calls of its own before it allocates.
  const Observed fallback = Run_Copy(input, std::to_string(query_at), "once");
  ASSERT_TRUE(fallback.trace);
  EXPECT_EQ(fallback.result.exit_status, 0) << testing::PrintToString(fallback.result);
  const std::size_t id_at =
      Call_At(*fallback.trace, query_at, "GetFileInformationByHandleEx", "stdout");
  EXPECT_EQ(id_at, query_at + 1) << "the failed query was not followed by the query of the id";
  const std::size_t allocation_at = Call_At(*fallback.trace, query_at, "malloc", "heap");
  ASSERT_NE(allocation_at, 0U);
  ASSERT_LT(Call_At(*fallback.trace, query_at, "GetFinalPathNameByHandleW", "stdout"),
            allocation_at)
      << "the allocation is not the final path's";

  const Observed run =
      Run_Copy(input, std::to_string(query_at) + "," + std::to_string(allocation_at), "once");
  ASSERT_TRUE(run.trace);
  ASSERT_GE(run.trace->calls.size(), allocation_at);
  EXPECT_TRUE(run.trace->calls[allocation_at - 1].failed);
  EXPECT_TRUE(e2e::Same_Bytes(e2e::With_Line_Ends("\nraised STORAGE_ERROR : heap exhausted\n"),
                              run.result.standard_error));
  for (const std::string& deviation : Deviations(Windows, input, clean, query_at, run)) {
    ADD_FAILURE() << deviation << "\n  " << testing::PrintToString(run.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Windows_Fault_Sweep, testing::ValuesIn(Inputs),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace fault_injection
