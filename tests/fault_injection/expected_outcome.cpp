#include "expected_outcome.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

namespace fault_injection {

namespace {

const std::string Io_Prefix = "FAILURES\\.IO_FAILURES\\.";
// The message of a failure found by a single-byte or chunk check.
const std::string Source_Position = "[A-Za-z0-9_]+\\.cpp:[0-9]+";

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

// The Windows calls whose failure refuses the open of a file, and the
// error number that the Windows seam gives each. Each sweep builds the
// table for the program's own platform, so the texts are the program's.
struct Refusal {
  std::string_view call;
  int error_number;
};
constexpr Refusal Windows_Refusals[] = {
    {"_wfopen", EACCES},
    {"_wopen", EACCES},
    {"_wfdopen", EMFILE},
    {"_chsize_s", ENOSPC},
    {"_get_osfhandle", EBADF},
    {"GetFileType", EIO},
    {"GetFullPathNameW", EINVAL},
    {"GetFileInformationByHandleEx", EIO},
    {"LCMapStringEx", EINVAL},
    {"MultiByteToWideChar", EILSEQ},
    {"WideCharToMultiByte", EILSEQ},
};

Expected_Outcome Report(const std::string& kind, const std::string& message) {
  const std::string pattern = "\nraised " + kind + " : " + message + "\n";
  return {true, std::regex(pattern), pattern};
}

bool Is_Standard(const std::string& target) {
  return target == "stdin" || target == "stdout" || target == "stderr";
}

// copying: output.txt has been created, so that the heap is asked only for
// the storage of lines.
Expected_Outcome Expect_From(const Traced_Call& failure, bool copying) {
  const std::string& call = failure.call;
  const std::string& target = failure.target;
  if (call == "fopen" || call == "open" || call == "fdopen" || call == "fstat" ||
      call == "ftruncate") {
    const int error_number = call == "fopen" || call == "open" ? EACCES
                             : call == "fdopen"                ? ENOMEM
                                                               : EIO;
    return Report(Io_Prefix + "USE_ERROR",
                  Escaped_For_Pattern(target) + ": " + System_Text(error_number));
  }
  if (const auto* const refusal = std::ranges::find(Windows_Refusals, call, &Refusal::call);
      refusal != std::end(Windows_Refusals)) {
    return Report(Io_Prefix + "USE_ERROR",
                  Escaped_For_Pattern(target) + ": " + System_Text(refusal->error_number));
  }
  // A processor fault planted in the call; the trace shows it as a failure.
  if (call == "fault") return Report("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION");
  if (call == "AddVectoredExceptionHandler") return Report("STORAGE_ERROR", "heap exhausted");
  if (call == "SetThreadStackGuarantee") {
    return Report("PROGRAM_ERROR", "processor faults cannot be caught: SetThreadStackGuarantee: " +
                                       System_Text(EINVAL));
  }
  if (call == "VirtualAlloc") return Report("STORAGE_ERROR", "line storage exhausted");
  if (call == "fgets" || call == "fgetc" || call == "ungetc" || call == "fputc") {
    return Report(Io_Prefix + "DEVICE_ERROR", Source_Position);
  }
  if (call == "fwrite") {
    return Report(Io_Prefix + "DEVICE_ERROR", System_Text(Is_Standard(target) ? EPIPE : ENOSPC));
  }
  if (call == "fflush" || call == "fclose") {
    return Report(Io_Prefix + "DEVICE_ERROR", System_Text(target == "output.txt" ? ENOSPC : EIO));
  }
  if (call == "pipe" || call == "dup2") {
    return Report("PROGRAM_ERROR", "standard descriptor cannot be occupied: " +
                                       System_Text(call == "pipe" ? EMFILE : EBUSY));
  }
  if (call == "mmap" || call == "mprotect") {
    // Without the driver's stack or the fault handler's the program does
    // not start.
    return Report("STORAGE_ERROR", "heap exhausted");
  }
  if (call == "sigaltstack" || call == "sigaction") {
    return Report("PROGRAM_ERROR", "processor faults cannot be caught: " + call + ": " +
                                       System_Text(call == "sigaltstack" ? ENOMEM : EINVAL));
  }
  if (call == "malloc" || call == "realloc") {
    return Report("STORAGE_ERROR", copying ? "line storage exhausted" : "heap exhausted");
  }
  return Report("(no expectation for a failing " + call + ")", "");
}

// A call of an open after the stream was had, whose failure refuses it.
bool Refuses_The_Open(const std::string& call) {
  return call == "fstat" || call == "ftruncate" || call == "_chsize_s" ||
         call == "_get_osfhandle" || call == "GetFileType" ||
         call == "GetFileInformationByHandleEx";
}

}  // namespace

std::optional<std::string> Cannot_Fail_Because(const Traced_Call& call) {
  if (call.call == "getcwd") {
    return "without the current directory the full name is the name as given";
  }
  if (call.call == "setvbuf") return "a standard stream left buffered is flushed at exit";
  if (call.call == "fstat" && Is_Standard(call.target)) {
    return "a standard stream that cannot be told is taken for one that is no regular file and "
           "is the same file as none";
  }
  if (call.call == "signal") {
    return "the broken-pipe and file-size signals keep their defaults, which matter only to a "
           "standard output whose reader has gone and to a file-size limit";
  }
  if (call.call == "fcntl") return "only a closed standard descriptor is occupied";
  if (call.call == "close") {
    return "what is closed so is a spare end of a pipe or a descriptor whose stream never formed, "
           "and it is let go all the same";
  }
  if (call.call == "munmap") return "the driver's stack is let go after the copy has ended";
  if (call.call == "VirtualFree") {
    return "the line's storage is let go only at its end, and a region left held is the "
           "process's until it exits";
  }
  if (call.call == "VirtualProtect") {
    return "the guard page that keeps room for a stack overflow under wine; on Windows itself "
           "the system's own guard page does that, and the protection is refused there";
  }
  if (call.call == "GetFileAttributesW") {
    return "asked only after an open was refused, to tell a folder; unanswered, the open's own "
           "error is the one reported";
  }
  if (call.call == "VirtualQuery") {
    return "memory that cannot be probed is taken for unreadable, and a fault near it for no "
           "run past a stack's end";
  }
  if (call.call == "GetFinalPathNameByHandleW") {
    return "a handle without a final path has its volume told by none, as one that the process "
           "inherited has under wine, and files are then told apart by their index";
  }
  if (call.call == "GetFileInformationByHandle") {
    return "the file's identity is then taken from its id, as for a handle that wine gives "
           "no volume";
  }
  if ((call.call == "_get_osfhandle" || call.call == "GetFileType" ||
       call.call == "GetFileInformationByHandleEx") &&
      Is_Standard(call.target)) {
    return "a standard stream that cannot be told is taken for one that is no regular file and "
           "is the same file as none";
  }
  return std::nullopt;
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
               !Refuses_The_Open(deciding->call)) {
      // After a refused open, the close of its stream is no close of an
      // open file, and its failure is of no account.
      return Report("PROGRAM_ERROR", "finalize/adjust raised exception");
    }
  }
  if (deciding == nullptr) return {false, std::regex(""), ""};
  return Expect_From(*deciding, copying);
}

}  // namespace fault_injection
