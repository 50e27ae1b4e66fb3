#include "sweep_judge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "expected_outcome.h"

namespace fault_injection {

namespace {

using e2e::Escaped;

bool Any_Failed(const Trace& trace, std::initializer_list<std::string_view> calls,
                std::string_view target) {
  return std::ranges::any_of(trace.calls, [&](const Traced_Call& call) {
    return call.failed && call.target == target &&
           std::ranges::find(calls, call.call) != calls.end();
  });
}

bool Made_On(const Trace& trace, std::string_view call, std::string_view target) {
  return std::ranges::any_of(trace.calls, [&](const Traced_Call& made) {
    return made.call == call && made.target == target;
  });
}

// The program's text with LF line ends, as the expectations are written.
std::string With_Lf_Line_Ends(std::string_view text) {
  const std::string line_end = e2e::With_Line_Ends("\n");
  std::string lf_text;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(line_end)) {
      lf_text += '\n';
      at += line_end.size();
    } else {
      lf_text += text[at++];
    }
  }
  return lf_text;
}

// How a run ended that neither exited of itself nor was killed at its
// time limit: by a signal, or by an exception left to the system, whose
// code a Windows process exits with.
std::optional<std::string> Abnormal_End(const e2e::Run_Result& result) {
  if (result.terminating_signal != 0) {
    return "ended by signal " + std::to_string(result.terminating_signal);
  }
  const auto code = static_cast<std::uint32_t>(result.exit_status);
  if (e2e::On_Windows() && !result.timed_out && (code & 0xC0000000U) == 0xC0000000U) {
    std::ostringstream text;
    text << "ended by exception 0x" << std::hex << std::uppercase << code;
    return text.str();
  }
  return std::nullopt;
}

// The planted fault comes in the first write to output.txt that the plan
// does not fail; the table sees it there as a failed call, and the judge as
// a failed write.
Trace With_Planted_Fault(Trace trace) {
  const auto write = std::ranges::find_if(trace.calls, [](const Traced_Call& call) {
    return call.call == "fwrite" && call.target == "output.txt" && !call.failed;
  });
  if (write != trace.calls.end()) {
    trace.calls.insert(std::next(write), Traced_Call{"fault", "output.txt", write->site, true});
  }
  return trace;
}

void Judge_Output(const Sweep_Platform& platform, const Sweep_Input& input, const Observed& clean,
                  const Trace& trace, const Observed& run, std::vector<std::string>& found) {
  if (!Created_Output(platform, trace)) {
    // A create refused after its open leaves the file as it was, or, where
    // there was none, the empty file that the open made.
    const std::optional<std::string> untouched =
        input.earlier_output || !Opened_Output(platform, trace) ? input.earlier_output
                                                                : std::string();
    if (run.output != untouched) {
      found.push_back("output.txt was changed though its create failed or never came: " +
                      (run.output ? Escaped(*run.output) : "(none)"));
    }
    return;
  }
  if (!run.output) {
    found.emplace_back("output.txt is missing");
    return;
  }
  const std::string& output = *run.output;
  const std::string clean_output = clean.output.value_or("");
  // Buffered data lost, or a line cut, is the mark of a failed write of
  // output.txt's own stream.
  const bool output_write_failed =
      Any_Failed(trace, {"fwrite", "fputc", "fflush", "fclose", "fault"}, "output.txt");
  const bool single_terminator = output == e2e::With_Line_Ends("\n");
  if (!single_terminator && !clean_output.starts_with(output)) {
    found.push_back("output.txt " + Escaped(output) + " is not a prefix of the clean run's");
  } else if (!single_terminator && !output_write_failed &&
             (output.empty() || Up_To_Last_Line_End(output) != output)) {
    found.push_back("output.txt " + Escaped(output) + " does not end at a line terminator");
  }
  if (!Any_Failed(trace, {"fflush"}, "output.txt") &&
      output.size() < Up_To_Last_Line_End(run.result.standard_output).size()) {
    found.emplace_back("a line that reached standard output is missing from output.txt");
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Sweep_Input& input) {
  return out << input.name;
}

std::string_view Up_To_Last_Line_End(std::string_view text) {
  const std::size_t end = text.rfind('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool Opened_Output(const Sweep_Platform& platform, const Trace& trace) {
  return std::ranges::any_of(trace.calls, [&](const Traced_Call& call) {
    return call.call == platform.create_steps.front() && call.target == "output.txt" &&
           !call.failed;
  });
}

bool Created_Output(const Sweep_Platform& platform, const Trace& trace) {
  return Opened_Output(platform, trace) &&
         std::ranges::none_of(trace.calls, [](const Traced_Call& call) {
           return call.failed && call.target == "output.txt" && Refuses_Its_Create(call);
         });
}

std::vector<std::string> Clean_Run_Deviations(const Sweep_Platform& platform,
                                              const Sweep_Input& input, const Observed& clean) {
  std::vector<std::string> found;
  if (!clean.trace) {
    found.emplace_back("the run without a failure left no record of its calls");
    return found;
  }
  const int status = input.clean_report.empty() ? 0 : 1;
  if (clean.result.exit_status != status) {
    found.push_back("the run without a failure ended with status " +
                    std::to_string(clean.result.exit_status) + ", not " + std::to_string(status));
  }
  if (With_Lf_Line_Ends(clean.result.standard_error) != input.clean_report) {
    found.push_back("the run without a failure wrote " + Escaped(clean.result.standard_error) +
                    " to standard error, not " + Escaped(input.clean_report));
  }
  // A failure report exits the process on the spot, with everything still
  // allocated and open; a copy that succeeds has freed and closed everything.
  if (!input.clean_report.empty()) return found;
  const Trace& trace = *clean.trace;
  if (!clean.output) found.emplace_back("the run without a failure left no output.txt");
  if (!trace.open_at_exit.empty()) {
    found.push_back("the run without a failure left " + trace.open_at_exit.front() + " open");
  }
  if (!trace.descriptors_left.empty()) {
    found.push_back("the run without a failure left descriptor " + trace.descriptors_left.front() +
                    " open");
  }
  if (trace.held_blocks != 0) {
    found.push_back("the run without a failure held " + std::to_string(trace.held_blocks) +
                    " heap blocks at exit");
  }
  if (!Created_Output(platform, trace)) {
    found.emplace_back("the run without a failure never created output.txt");
  }
  // The calls between the open of output.txt and its truncation are each made
  // to fail, so the sweep must meet every one of them; an output.txt that
  // is new, and so empty, is not truncated.
  const bool emptied = input.earlier_output.has_value();
  for (const std::string_view step : platform.create_steps) {
    const bool expected = emptied || step != platform.create_steps.back();
    if (Made_On(trace, step, "output.txt") != expected) {
      found.push_back(std::string("the run without a failure ") +
                      (expected ? "made no " : "made a ") + std::string(step) + " of output.txt");
    }
  }
  return found;
}

std::vector<std::string> Deviations(const Sweep_Platform& platform, const Sweep_Input& input,
                                    const Observed& clean, std::size_t fail_at,
                                    const Observed& run) {
  std::vector<std::string> found;
  const e2e::Run_Result& result = run.result;
  if (result.timed_out) found.emplace_back("did not end (killed)");
  if (const std::optional<std::string> end = Abnormal_End(result)) found.push_back(*end);
  if (!run.trace) {
    found.push_back("left no record of its calls; exit status " +
                    std::to_string(result.exit_status));
    return found;
  }
  const Traced_Call& planned = clean.trace->calls[fail_at - 1];
  if (run.trace->calls.size() < fail_at || !run.trace->calls[fail_at - 1].failed ||
      run.trace->calls[fail_at - 1].call != planned.call ||
      run.trace->calls[fail_at - 1].target != planned.target) {
    found.push_back("call " + std::to_string(fail_at) + " was not the failing " + planned.call +
                    " of " + planned.target + " of the clean run");
    return found;
  }
  const Trace trace = input.plant ? With_Planted_Fault(*run.trace) : *run.trace;
  const Expected_Outcome expected = Expect(trace);

  if (!expected.copy_fails) {
    // The failed calls cannot fail the copy: the run is the run without
    // them.
    if (result.exit_status != clean.result.exit_status) {
      found.push_back("exit status " + std::to_string(result.exit_status) +
                      ", not the clean run's " + std::to_string(clean.result.exit_status));
    }
    if (result.standard_error != clean.result.standard_error) {
      found.push_back("standard error " + Escaped(result.standard_error) +
                      " is not the clean run's");
    }
    if (const auto same = e2e::Same_Bytes(clean.result.standard_output, result.standard_output);
        !same) {
      found.push_back("standard output differs from the clean run's: " +
                      std::string(same.message()));
    }
    if (const auto same = e2e::Same_Contents(clean.output, run.output); !same) {
      found.push_back("output.txt differs from the clean run's: " + std::string(same.message()));
    }
  } else {
    if (result.exit_status != 1) {
      found.push_back("exit status " + std::to_string(result.exit_status) + ", not 1");
    }
    if (!std::regex_match(With_Lf_Line_Ends(result.standard_error), expected.report)) {
      found.push_back("standard error " + Escaped(result.standard_error) + " is not the report " +
                      Escaped(expected.report_text));
    }
    const std::string& stdout_text = result.standard_output;
    if (!clean.result.standard_output.starts_with(stdout_text)) {
      found.emplace_back("standard output is not a prefix of the clean run's");
    } else if (Up_To_Last_Line_End(stdout_text) != stdout_text &&
               !Any_Failed(trace, {"fwrite"}, "stdout")) {
      found.emplace_back("standard output ends inside a line");
    }
    Judge_Output(platform, input, clean, trace, run, found);
  }

  if (!expected.closing_failed && !trace.open_at_exit.empty()) {
    found.push_back("left " + trace.open_at_exit.front() + " open");
  }
  // Not even then: a stream left open holds its own descriptor, and the
  // seam lists only descriptors that no stream holds.
  if (!trace.descriptors_left.empty()) {
    found.push_back("left descriptor " + trace.descriptors_left.front() + " open");
  }
  // Beyond what the clean run still held, a run holds at exit only the
  // records of the files that it left open and the blocks that a failed
  // release left allocated.
  const auto kept = std::ranges::count_if(trace.calls, [&](const Traced_Call& call) {
    return call.failed &&
           std::ranges::find(platform.releases, call.call) != platform.releases.end();
  });
  const long allowed = clean.trace->held_blocks + static_cast<long>(trace.open_at_exit.size()) +
                       static_cast<long>(kept);
  if (trace.held_blocks > allowed) {
    found.push_back("held " + std::to_string(trace.held_blocks) + " heap blocks at exit, " +
                    std::to_string(allowed) + " allowed");
  }
  return found;
}

std::string Deviation_Message(const Sweep_Input& input, const char* mode, std::size_t fail_at,
                              const Traced_Call& planned, const std::vector<std::string>& found,
                              const e2e::Run_Result& result) {
  std::ostringstream message;
  message << input.name << ", " << mode << ": failing call " << fail_at << " (" << planned.call
          << " of " << planned.target << " at " << planned.site << "):";
  for (const std::string& deviation : found) message << "\n  " << deviation;
  message << "\n  " << testing::PrintToString(result);
  return message.str();
}

void Record_Swept_Calls(std::span<const Sweep_Input> inputs, const Sweep_Input& input,
                        const std::set<std::string>& calls) {
  const char* directory = std::getenv("LINECOPY_SWEPT_CALLS");
  if (directory == nullptr) return;
  std::filesystem::create_directories(directory);
  std::ofstream record(std::filesystem::path(directory) / (std::string(input.name) + ".txt"));
  record << "cases";
  for (const Sweep_Input& each : inputs) record << ' ' << each.name;
  record << '\n';
  for (const std::string& call : calls) record << "failed " << call << '\n';
}

}  // namespace fault_injection
