// Makes every platform call of a copy fail in turn, once and persistently,
// and checks each run with the judge that the Windows sweep shares
// (sweep_judge.h); and makes single calls fail with the error numbers that
// the system has no text for.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "expected_outcome.h"
#include "harness.h"
#include "sweep_judge.h"
#include "trace.h"

namespace fault_injection {
namespace {

using e2e::Scratch_Directory;
using e2e::Standard_Input;

const Sweep_Platform Linux{.create_steps = {"open", "fdopen", "fstat", "ftruncate"},
                           .releases = {}};

// A line of the given length whose bytes tell where in the input they are.
std::string Line(std::size_t length, char first) {
  std::string line;
  for (std::size_t index = 0; index < length; ++index) {
    line += static_cast<char>(first + static_cast<char>(index % 23));
  }
  return line;
}

std::string Lines(std::initializer_list<std::size_t> lengths) {
  std::string text;
  char first = 'A';
  for (std::size_t length : lengths) {
    text += Line(length, first) + '\n';
    first = first == 'Z' ? 'A' : static_cast<char>(first + 1);
  }
  return text;
}

const std::string Earlier_Output = "output of an earlier run\n";

// Start-up occupies the closed descriptor with an end of a pipe.
const Sweep_Input Closed_Standard_Input{"standard_input_closed", "one line\n", Earlier_Output,
                                        Standard_Input::Closed};

const Sweep_Input One_Line{"one_line", "one line\n", Earlier_Output};

const Sweep_Input Inputs[] = {
    {"empty", "", std::nullopt},
    One_Line,
    {"unterminated_last_line", "first\nlast, with no terminator", std::nullopt},
    // Skipped after a terminator: the first FF, and the FF at the very end.
    {"page_marks", "a\n\fb\n\f\fc\n\f", Earlier_Output},
    // Around the chunk, the first capacity, the joined write and the doubled
    // capacities.
    {"lines_across_edges",
     Lines({0, 1, 79, 80, 499, 500, 501, 511, 512, 513, 999, 1000, 1001, 2000, 4000}),
     std::nullopt},
    // The look-ahead after an exactly full buffer meets the page mark and
    // then the end.
    {"full_buffer_then_page_mark", Line(1000, 'a') + "\n\f", Earlier_Output},
    // ... and then more input, which it pushes back.
    {"full_buffer_then_page_mark_then_more", Line(1000, 'a') + "\n\fmore\n", std::nullopt},
    {"full_buffer_unterminated", Line(500, 'k'), std::nullopt},
    Closed_Standard_Input,
};

struct Sweep_Figures {
  long runs = 0;
  std::set<std::string> sites;                     // call and place: where a failure was injected
  std::map<std::string, std::string> cannot_fail;  // call and target: why
};

Sweep_Figures& Figures() {
  static Sweep_Figures figures;
  return figures;
}

// error_number: the error that the failing call sets instead of its own; 0
// for its own.
Observed Run_Copy(const Sweep_Input& input, std::size_t fail_at, const char* mode,
                  int error_number = 0) {
  Scratch_Directory directory;
  if (input.bytes) directory.Write_Input(*input.bytes);
  if (input.earlier_output) directory.Write_Output(*input.earlier_output);
  Scratch_Directory traces;
  const std::filesystem::path trace_path = traces.Path_Of("trace");
  setenv("LINECOPY_FAULT_AT", std::to_string(fail_at).c_str(), 1);
  setenv("LINECOPY_FAULT_MODE", mode, 1);
  setenv("LINECOPY_FAULT_ERRNO", std::to_string(error_number).c_str(), 1);
  setenv("LINECOPY_FAULT_TRACE", trace_path.c_str(), 1);
  e2e::Run_Options options;
  options.standard_input = input.standard_input;
  options.time_limit = std::chrono::seconds(20);
  Observed observed{e2e::Run(directory, options), directory.Read_Output(), Read_Trace(trace_path)};
  return observed;
}

class Fault_Sweep : public testing::TestWithParam<Sweep_Input> {
 protected:
  static void TearDownTestSuite() {
    const Sweep_Figures& figures = Figures();
    std::cout << "fault sweep: " << figures.runs << " injected failures over "
              << figures.sites.size() << " call sites\n";
    for (const auto& [call, reason] : figures.cannot_fail) {
      std::cout << "  cannot fail the copy: " << call << ": " << reason << '\n';
    }
  }
};

TEST_P(Fault_Sweep, Every_Failing_Call_Ends_The_Copy_Cleanly) {
  const Sweep_Input& input = GetParam();
  const Observed clean = Run_Copy(input, 0, "once");
  for (const std::string& deviation : Clean_Run_Deviations(Linux, input, clean)) {
    ADD_FAILURE() << input.name << ": " << deviation << "\n  "
                  << testing::PrintToString(clean.result);
  }
  if (HasFailure()) return;
  const std::vector<Traced_Call>& calls = clean.trace->calls;

  std::set<std::string> swept_calls;
  for (const char* mode : {"once", "persist"}) {
    for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
      const Traced_Call& planned = calls[fail_at - 1];
      const Observed run = Run_Copy(input, fail_at, mode);
      ++Figures().runs;
      Figures().sites.insert(planned.call + '@' + planned.site);
      swept_calls.insert(planned.call);
      if (const std::optional<std::string> reason = Cannot_Fail_Because(planned)) {
        Figures().cannot_fail[planned.call + " of " + planned.target] = *reason;
      }
      const std::vector<std::string> deviations = Deviations(Linux, input, clean, fail_at, run);
      if (!deviations.empty()) {
        ADD_FAILURE() << Deviation_Message(input, mode, fail_at, planned, deviations, run.result);
      }
    }
  }
  Record_Swept_Calls(Inputs, input, swept_calls);
}

// Where in the clean run of input the first call of the given name and
// target comes, counted from 1 as the plan counts; 0 if it never does.
std::size_t Position_Of(const Sweep_Input& input, std::string_view call, std::string_view target) {
  const Observed clean = Run_Copy(input, 0, "once");
  if (!clean.trace) return 0;
  const auto found = std::ranges::find_if(clean.trace->calls, [&](const Traced_Call& traced) {
    return traced.call == call && traced.target == target;
  });
  if (found == clean.trace->calls.end()) return 0;
  return static_cast<std::size_t>(found - clean.trace->calls.begin()) + 1;
}

constexpr int Error_Without_A_Text = 4000;

// One call made to fail, with the report that it must give and, when
// nothing of the copy may have begun, the outputs left as they were.
struct Single_Failure {
  const char* name;
  const Sweep_Input& input;
  const char* call;
  const char* target;
  int error_number;
  std::string report;
  bool before_the_copy;
};

std::ostream& operator<<(std::ostream& out, const Single_Failure& failure) {
  return out << failure.name;
}

const Single_Failure Single_Failures[] = {
    // Start-up describes the error that prevented it from occupying a closed
    // standard descriptor in its own words when the system has no text for it.
    {"closed_descriptor_error_without_a_text", Closed_Standard_Input, "pipe", "pipe",
     Error_Without_A_Text,
     e2e::Report("raised PROGRAM_ERROR : standard descriptor cannot be occupied: unknown error"),
     true},
    // Without its own stack the fault handler could not report a stack
    // overflow, and without the driver's stack nothing runs: the copy does
    // not start. A lack of memory is the heap exhausted; any other refusal
    // (a filter of system calls, say) names the step that was refused. The
    // signal stack is 128 KiB and the driver's 32 MiB, each mapped
    // inaccessible with its 64 KiB guard region, then made writable above it.
    {"no_room_for_the_signal_stack", One_Line, "mmap", "mapping-192KiB", 0,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"signal_stack_mapping_refused", One_Line, "mmap", "mapping-192KiB", EPERM,
     e2e::Report("raised PROGRAM_ERROR : processor faults cannot be caught: mmap: Operation not "
                 "permitted"),
     true},
    {"no_memory_for_the_signal_stack", One_Line, "mprotect", "mapping-128KiB", 0,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"signal_stack_protection_refused", One_Line, "mprotect", "mapping-128KiB", EPERM,
     e2e::Report("raised PROGRAM_ERROR : processor faults cannot be caught: mprotect: Operation "
                 "not permitted"),
     true},
    {"no_room_for_the_driver_stack", One_Line, "mmap", "mapping-32832KiB", 0,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"driver_stack_mapping_refused", One_Line, "mmap", "mapping-32832KiB", EPERM,
     e2e::Report("raised PROGRAM_ERROR : driver stack cannot be set up: mmap: Operation not "
                 "permitted"),
     true},
    {"no_memory_for_the_driver_stack", One_Line, "mprotect", "mapping-32768KiB", 0,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"driver_stack_protection_refused", One_Line, "mprotect", "mapping-32768KiB", EPERM,
     e2e::Report("raised PROGRAM_ERROR : driver stack cannot be set up: mprotect: Operation not "
                 "permitted"),
     true},
    {"fault_handler_refused", One_Line, "sigaction", "signals", 0,
     e2e::Report("raised PROGRAM_ERROR : processor faults cannot be caught: sigaction: Invalid "
                 "argument"),
     true},
    // A file that the system has no memory to tell is not used: the copy
    // does not start. The standard streams are told first.
    {"no_memory_to_tell_a_standard_stream", One_Line, "fstat", "stderr", ENOMEM,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"no_memory_to_tell_the_input", One_Line, "fstat", "input.txt", ENOMEM,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    {"no_memory_to_tell_the_output", One_Line, "fstat", "output.txt", ENOMEM,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
    // A write error that the system has no text for is named by its number.
    {"write_error_without_a_text", One_Line, "fwrite", "output.txt", Error_Without_A_Text,
     e2e::Report("raised FAILURES.IO_FAILURES.DEVICE_ERROR : errno = 4000"), false},
};

class Single : public testing::TestWithParam<Single_Failure> {};

TEST_P(Single, Failure_Gives_Its_Report) {
  const Single_Failure& failure = GetParam();
  ASSERT_EQ(strerrorname_np(Error_Without_A_Text), nullptr);
  const std::size_t at = Position_Of(failure.input, failure.call, failure.target);
  ASSERT_NE(at, 0U) << "the clean run made no " << failure.call << " of " << failure.target;

  const Observed run = Run_Copy(failure.input, at, "once", failure.error_number);
  SCOPED_TRACE(testing::PrintToString(run.result));
  EXPECT_TRUE(e2e::Same_Bytes(failure.report, run.result.standard_error));
  EXPECT_EQ(run.result.exit_status, 1);
  if (failure.before_the_copy) {
    EXPECT_TRUE(e2e::Same_Bytes("", run.result.standard_output));
    EXPECT_TRUE(e2e::Same_Contents(failure.input.earlier_output, run.output));
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, Single, testing::ValuesIn(Single_Failures),
                         testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Inputs, Fault_Sweep, testing::ValuesIn(Inputs),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace fault_injection
