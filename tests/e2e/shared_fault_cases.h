// One run of a fault driver in the run frame, and what it must leave
// behind; the runs that end alike under Linux and Windows, which the suites
// of both extend; and the way a suite overrides a run by its name.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"

namespace frame_test {

struct Setting {
  const char* name;
  std::string value;
};

// What every driver leaves on standard output when its clean-up ran.
inline const std::string Cleaned_Up = "clean-up\n";

struct Frame_Case {
  std::string name = "";
  const char* driver = "";
  std::vector<Setting> settings = {};
  std::string standard_error = "";
  int exit_status = 1;
  std::string standard_output = Cleaned_Up;
  int terminating_signal = 0;
  // Prefixed to the driver's command, to start it with other limits.
  std::string runner = "";
  e2e::Run_Options options = {};
  // What the driver's RUN_FRAME_FILE holds at the end; not checked if unset.
  std::optional<std::string> made_file = std::nullopt;
  bool exhausts_the_heap = false;
  // The driver makes the C library's own heap fault.
  bool needs_the_c_library_heap = false;
  // The driver's stack overflows, and the failure is thrown from the signal
  // stack back onto it.
  bool overflows_the_stack = false;
  // The heap is exhausted under an address-space limit.
  bool limits_the_address_space = false;
  // Why this processor cannot raise the fault, if it cannot: the case is
  // shown as skipped, with the reason.
  const char* not_raised = nullptr;
  // Why the emulator does not raise the fault as the processor does, if so.
  const char* not_under_emulator = nullptr;
};

inline void PrintTo(const Frame_Case& frame_case, std::ostream* out) {
  *out << frame_case.name;
}

using e2e::Report;

inline Frame_Case Dies_By(const char* name, const char* driver, int signal_number) {
  return {.name = name,
          .driver = driver,
          .standard_error = "",
          .exit_status = -1,
          .standard_output = "",
          .terminating_signal = signal_number};
}

// The file that the drivers named *_call and the like write two lines to
// before they fault, and what it must hold at the end.
inline constexpr const char* Made_File = "made.txt";
inline const std::string Lines_Written = "first line\nsecond line\n";

// A driver that faults after it wrote Lines_Written to Made_File, which is
// left open: the failure completes and closes it before the report.
inline Frame_Case After_Lines(const char* name, const char* driver, std::string_view raised,
                              std::string standard_output = Cleaned_Up) {
  return {.name = name,
          .driver = driver,
          .settings = {{"RUN_FRAME_FILE", Made_File}},
          .standard_error = Report(raised),
          .standard_output = std::move(standard_output),
          .made_file = Lines_Written};
}

// A row of the fault table that the processor has no way to raise.
inline Frame_Case Not_Raised(const char* name, const char* reason) {
  return {.name = name, .not_raised = reason};
}

// The runs of the plain faulting code that every processor raises alike,
// under Linux and Windows.
std::vector<Frame_Case> Common_Fault_Cases();
// The runs that fault alike on x86, in either mode, under Linux and Windows.
std::vector<Frame_Case> X86_Fault_Cases();

// The cases, with each of overrides replacing the case of its name, or
// appended after them all where no case has its name.
std::vector<Frame_Case> Overridden_By_Name(std::vector<Frame_Case> cases,
                                           std::vector<Frame_Case> overrides);

}  // namespace frame_test
