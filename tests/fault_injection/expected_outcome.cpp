#include "expected_outcome.h"

#include <cstring>
#include <set>

#include "call_failures.h"

namespace fault_injection {

namespace {

// The dots are escaped here already, since Report puts the kind into the pattern as it stands.
const std::string Io_Prefix = "FAILURES\\.IO_FAILURES\\.";
// The message of a failure found by a single-byte or chunk check.
const std::string Source_Position = "[A-Za-z0-9_]+\\.cpp:[0-9]+";

// Makes text match itself literally: "output.txt" becomes "output\.txt", so the dot no longer
// matches any character.
std::string Escaped_For_Pattern(std::string_view text) {
  static const std::set<char> special = {'.', '^', '$', '|', '(', ')', '[',
                                         ']', '{', '}', '*', '+', '?', '\\'};
  std::string escaped;
  for (char byte : text) {
    if (special.contains(byte)) escaped += '\\';
    escaped += byte;
  }
  return escaped;
}

std::string System_Text(int error_number) {
  return Escaped_For_Pattern(std::strerror(error_number));
}

Expected_Outcome Reported(const std::string& kind, const std::string& message) {
  const std::string pattern = "\nraised " + kind + " : " + message + "\n";
  return {true, std::regex(pattern), pattern};
}

Expected_Outcome No_Failure() {
  return {false, std::regex(""), ""};
}

// The sweep's files are named so; the seams distinguish them by the way
// their streams were opened.
Target_Class Class_Of(const std::string& target) {
  if (target == "stdin" || target == "stdout" || target == "stderr") {
    return Target_Class::Standard_Stream;
  }
  if (target == "input.txt") return Target_Class::File_Read;
  if (target == "output.txt") return Target_Class::File_Written;
  return Target_Class::Any;
}

const Call_Failure* Row_Of(const Traced_Call& call) {
  return Failure_Of(call.call, Class_Of(call.target));
}

// copying: output.txt has been created, so that the only heap allocations
// left are the lines' buffers.
Expected_Outcome Expect_From(const Traced_Call& failure, bool copying) {
  // A processor fault planted in the call; the trace shows it as a failure.
  if (failure.call == "fault") return Reported("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION");
  const Call_Failure* const row = Row_Of(failure);
  if (row == nullptr) return Reported("(no expectation for a failing " + failure.call + ")", "");
  const std::string text = System_Text(row->reported_error != 0 ? row->reported_error : row->error);
  switch (row->report) {
    case Report::Refused_Open:
    case Report::Refused_Stream:
      return Reported(Io_Prefix + "USE_ERROR", Escaped_For_Pattern(failure.target) + ": " + text);
    case Report::Device_Error:
      return Reported(Io_Prefix + "DEVICE_ERROR", text);
    case Report::Stream_Error:
      return Reported(Io_Prefix + "DEVICE_ERROR", Source_Position);
    case Report::Heap_Exhausted:
      return Reported("STORAGE_ERROR", "heap exhausted");
    case Report::Line_Storage_Exhausted:
      return Reported("STORAGE_ERROR", "line storage exhausted");
    case Report::Storage_Exhausted:
      return Reported("STORAGE_ERROR", copying ? "line storage exhausted" : "heap exhausted");
    case Report::Faults_Not_Caught:
      return Reported("PROGRAM_ERROR",
                      "processor faults cannot be caught: " + failure.call + ": " + text);
    case Report::Descriptor_Not_Occupied:
      return Reported("PROGRAM_ERROR", "standard descriptor cannot be occupied: " + text);
    case Report::Cannot_Fail:
      break;
  }
  return No_Failure();
}

// A call within an open after its stream was allocated, whose failure
// refuses the open.
bool Refuses_The_Open(const Traced_Call& call) {
  const Call_Failure* const row = Row_Of(call);
  return row != nullptr && row->report == Report::Refused_Stream;
}

}  // namespace

std::optional<std::string> Cannot_Fail_Because(const Traced_Call& call) {
  const Call_Failure* const row = Row_Of(call);
  if (row == nullptr || row->report != Report::Cannot_Fail) return std::nullopt;
  return std::string(row->cannot_fail_because);
}

bool Refuses_Its_Create(const Traced_Call& call) {
  const Call_Failure* const row = Row_Of(call);
  return row != nullptr &&
         (row->report == Report::Refused_Open || row->report == Report::Refused_Stream);
}

Expected_Outcome Expect(const Trace& trace) {
  const Traced_Call* deciding = nullptr;
  const Traced_Call* previous = nullptr;
  bool copying = false;
  for (const Traced_Call& call : trace.calls) {
    if (deciding == nullptr && (call.call == "open" || call.call == "_wopen") &&
        call.target == "output.txt") {
      copying = !call.failed;
    }
    // A close flushes and then closes: a failure of both is one failure.
    const bool rest_of_a_failed_close = previous != nullptr && previous->failed &&
                                        previous->call == "fflush" && call.call == "fclose" &&
                                        previous->target == call.target;
    previous = &call;
    if (!call.failed || rest_of_a_failed_close) continue;
    if (deciding == nullptr) {
      if (!Cannot_Fail_Because(call)) deciding = &call;
    } else if ((call.call == "fflush" || call.call == "fclose" || call.call == "fputc") &&
               !Refuses_The_Open(*deciding)) {
      // After a refused open, the close of its stream does not close an
      // open file, and its failure does not count.
      Expected_Outcome closing = Reported("PROGRAM_ERROR", "finalize/adjust raised exception");
      closing.closing_failed = true;
      return closing;
    }
  }
  if (deciding == nullptr) return No_Failure();
  return Expect_From(*deciding, copying);
}

}  // namespace fault_injection
