// Makes every platform call of a copy fail in turn, and checks after each
// run what a failure must leave behind: one report and exit status 1 (or a
// run like the clean one where the call cannot fail the copy), standard
// output and output.txt no more than a prefix of the clean run's, every line
// that reached standard output also in output.txt, no crash, no hang, no
// stream or descriptor left open and no heap block left held.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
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
using e2e::Standard_Input;

struct Sweep_Input {
  const char* name;
  std::string bytes;
  // An output.txt that is there before the run: a failed open or create
  // must leave it as it was.
  std::optional<std::string> earlier_output;
  Standard_Input standard_input = Standard_Input::Null_Device;
};

std::ostream& operator<<(std::ostream& out, const Sweep_Input& input) {
  return out << input.name;
}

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

struct Observed {
  Run_Result result;
  std::optional<std::string> output;
  std::optional<Trace> trace;
};

// What the run without a failure left: what every other run is held to.
struct Clean_Run {
  Trace trace;
  std::string standard_output;
  std::string output;
};

// error_number: what the failing call gives in place of its own error; 0
// for its own.
Observed Run_Copy(const Sweep_Input& input, std::size_t fail_at, const char* mode,
                  int error_number = 0) {
  Scratch_Directory directory;
  directory.Write_Input(input.bytes);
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

bool Is_Prefix(std::string_view prefix, std::string_view of) {
  return of.starts_with(prefix);
}

std::string_view Up_To_Last_Line_End(std::string_view text) {
  const std::size_t end = text.rfind('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool Any_Failed(const Trace& trace, std::initializer_list<std::string_view> calls,
                std::string_view target) {
  for (const Traced_Call& call : trace.calls) {
    if (!call.failed || call.target != target) continue;
    for (std::string_view name : calls) {
      if (call.call == name) return true;
    }
  }
  return false;
}

bool Opened_Output(const Trace& trace) {
  for (const Traced_Call& call : trace.calls) {
    if (call.call == "open" && call.target == "output.txt" && !call.failed) return true;
  }
  return false;
}

// output.txt is opened without being emptied, and emptied only once it has
// a stream and proved to be no file open for reading.
bool Created_Output(const Trace& trace) {
  return Opened_Output(trace) && !Any_Failed(trace, {"fdopen", "fstat", "ftruncate"}, "output.txt");
}

// Every way in which a run after an injected failure falls short.
std::vector<std::string> Deviations(const Sweep_Input& input, const Clean_Run& clean,
                                    std::size_t fail_at, const Observed& run) {
  std::vector<std::string> found;
  const Run_Result& result = run.result;
  if (result.timed_out) found.emplace_back("did not end (killed)");
  if (result.terminating_signal != 0) {
    found.push_back("ended by signal " + std::to_string(result.terminating_signal));
  }
  if (!run.trace) {
    found.emplace_back("left no record of its calls");
    return found;
  }
  const Trace& trace = *run.trace;
  const Traced_Call& planned = clean.trace.calls[fail_at - 1];
  if (trace.calls.size() < fail_at || !trace.calls[fail_at - 1].failed ||
      trace.calls[fail_at - 1].call != planned.call ||
      trace.calls[fail_at - 1].target != planned.target) {
    found.push_back("call " + std::to_string(fail_at) + " was not the failing " + planned.call +
                    " of the clean run");
    return found;
  }

  const Expected_Outcome expected = Expect(trace);
  if (!expected.copy_fails) {
    if (result.exit_status != 0) found.emplace_back("exit status is not 0");
    if (!result.standard_error.empty()) {
      found.push_back("standard error is not empty: " + Escaped(result.standard_error));
    }
    if (result.standard_output != clean.standard_output) {
      found.emplace_back("standard output differs from the clean run's");
    }
    if (run.output != clean.output) found.emplace_back("output.txt differs from the clean run's");
    return found;
  }

  if (result.exit_status != 1) {
    found.push_back("exit status " + std::to_string(result.exit_status) + ", not 1");
  }
  if (!std::regex_match(result.standard_error, expected.report)) {
    found.push_back("standard error " + Escaped(result.standard_error) + " is not the report " +
                    Escaped(expected.report_text));
  }

  const std::string& clean_stdout = clean.standard_output;
  const std::string& stdout_text = result.standard_output;
  if (!Is_Prefix(stdout_text, clean_stdout)) {
    found.emplace_back("standard output is not a prefix of the clean run's");
  } else if (Up_To_Last_Line_End(stdout_text) != stdout_text &&
             !Any_Failed(trace, {"fwrite"}, "stdout")) {
    found.emplace_back("standard output ends inside a line");
  }

  if (!Created_Output(trace)) {
    // A create refused after its open leaves the file as it was, or, where
    // there was none, the empty file that the open made.
    const std::optional<std::string> untouched =
        input.earlier_output || !Opened_Output(trace) ? input.earlier_output : std::string();
    if (run.output != untouched) {
      found.push_back("output.txt was changed though its create failed or never came: " +
                      (run.output ? Escaped(*run.output) : "(none)"));
    }
  } else if (!run.output) {
    found.emplace_back("output.txt is missing");
  } else {
    const std::string& output = *run.output;
    const std::string& clean_output = clean.output;
    // Buffered data lost, or a line cut, is the mark of a failed write of
    // output.txt's own stream.
    const bool output_write_failed =
        Any_Failed(trace, {"fwrite", "fputc", "fflush", "fclose"}, "output.txt");
    const bool single_terminator = output == "\n";
    if (!single_terminator && !Is_Prefix(output, clean_output)) {
      found.push_back("output.txt " + Escaped(output) + " is not a prefix of the clean run's");
    } else if (!single_terminator && !output_write_failed &&
               (output.empty() || Up_To_Last_Line_End(output) != output)) {
      found.push_back("output.txt " + Escaped(output) + " does not end at a line terminator");
    }
    if (!Any_Failed(trace, {"fflush"}, "output.txt") &&
        output.size() < Up_To_Last_Line_End(stdout_text).size()) {
      found.emplace_back("a line that reached standard output is missing from output.txt");
    }
  }

  // Only a close that fails in the program-end closing leaves files open: the
  // walk stops there, and the exit closes the rest.
  const bool closing_failed = expected.report_text.find("PROGRAM_ERROR") != std::string::npos;
  if (!closing_failed && !trace.open_at_exit.empty()) {
    found.push_back("left " + trace.open_at_exit.front() + " open");
  }
  // Not even there: a stream left open holds its own descriptor.
  if (!trace.descriptors_left.empty()) {
    found.push_back("left descriptor " + trace.descriptors_left.front() + " open");
  }
  if (trace.held_blocks > static_cast<long>(trace.open_at_exit.size())) {
    found.push_back("held " + std::to_string(trace.held_blocks) + " heap blocks at exit");
  }
  return found;
}

TEST_P(Fault_Sweep, Every_Failing_Call_Ends_The_Copy_Cleanly) {
  const Sweep_Input& input = GetParam();
  const Observed clean_run = Run_Copy(input, 0, "once");
  ASSERT_EQ(clean_run.result.exit_status, 0) << testing::PrintToString(clean_run.result);
  ASSERT_EQ(clean_run.result.standard_error, "");
  ASSERT_TRUE(clean_run.trace.has_value()) << "the clean run left no record of its calls";
  ASSERT_TRUE(clean_run.output.has_value());
  const Clean_Run clean{*clean_run.trace, clean_run.result.standard_output, *clean_run.output};
  ASSERT_TRUE(clean.trace.open_at_exit.empty());
  ASSERT_TRUE(clean.trace.descriptors_left.empty());
  ASSERT_EQ(clean.trace.held_blocks, 0);
  ASSERT_TRUE(Created_Output(clean.trace)) << "the clean run never created output.txt";
  // The calls between the open of output.txt and its emptying are each made
  // to fail, so the sweep must meet every one of them; an output.txt that
  // is new, and so empty, is not emptied.
  const bool emptied = input.earlier_output.has_value();
  for (const char* step : {"fdopen", "fstat", "ftruncate"}) {
    const bool made = std::ranges::any_of(clean.trace.calls, [step](const Traced_Call& call) {
      return call.call == step && call.target == "output.txt";
    });
    EXPECT_EQ(made, emptied || std::string_view(step) != "ftruncate")
        << "the clean run's " << step << " of output.txt";
  }
  const std::vector<Traced_Call>& calls = clean.trace.calls;

  for (const char* mode : {"once", "persist"}) {
    for (std::size_t fail_at = 1; fail_at <= calls.size(); ++fail_at) {
      const Traced_Call& planned = calls[fail_at - 1];
      const Observed run = Run_Copy(input, fail_at, mode);
      ++Figures().runs;
      Figures().sites.insert(planned.call + '@' + planned.site);
      if (const std::optional<std::string> reason = Cannot_Fail_Because(planned)) {
        Figures().cannot_fail[planned.call + " of " + planned.target] = *reason;
      }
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
    // Start-up names the error that kept it from occupying a closed
    // standard descriptor in words of its own when the system has none.
    {"closed_descriptor_error_without_a_text", Closed_Standard_Input, "pipe", "pipe",
     Error_Without_A_Text,
     e2e::Report("raised PROGRAM_ERROR : standard descriptor cannot be occupied: unknown error"),
     true},
    // Without its own stack the fault handler could not report a stack
    // overflow: the copy does not start.
    {"no_room_for_the_signal_stack", One_Line, "mmap", "mapping-128KiB", 0,
     e2e::Report("raised STORAGE_ERROR : heap exhausted"), true},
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
  EXPECT_EQ(run.result.standard_error, failure.report);
  EXPECT_EQ(run.result.exit_status, 1);
  if (failure.before_the_copy) {
    EXPECT_EQ(run.result.standard_output, "");
    EXPECT_EQ(run.output, failure.input.earlier_output);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, Single, testing::ValuesIn(Single_Failures),
                         testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Inputs, Fault_Sweep, testing::ValuesIn(Inputs),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace fault_injection
