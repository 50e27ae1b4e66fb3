// How each call that a seam makes fail fails, and what the program must
// report for it: one table, from which each seam takes the error that it
// injects and the sweeps the report that they expect, so that the two
// cannot drift apart. The rows of both platforms' calls share it; a build
// meets only its own.
#pragma once

#include <string_view>

namespace fault_injection {

// The Windows system's error codes (winerror.h) that the Windows seam
// leaves as the last error, by number, so that every build reads the one
// table; the Windows seam checks them against the system's own names.
namespace windows_error {
constexpr int Access_Denied = 5;
constexpr int Invalid_Handle = 6;
constexpr int Not_Enough_Memory = 8;
constexpr int Invalid_Parameter = 87;
constexpr int Filename_Exceeds_Range = 206;
constexpr int Invalid_Address = 487;
constexpr int No_Unicode_Translation = 1113;
}  // namespace windows_error

// What a call works on, where its failure depends on it.
enum class Target_Class {
  Any,
  Standard_Stream,  // stdin, stdout, stderr
  File_Read,        // a named file opened for reading
  File_Written,     // a named file opened for writing
};

// What the program reports when the call fails and nothing failed before.
enum class Report {
  Cannot_Fail,              // the copy goes on as without the failure
  Refused_Open,             // USE_ERROR : <file>: <text>, before the file had a stream
  Refused_Stream,           // the same, once the file had a stream
  Device_Error,             // DEVICE_ERROR : <text>
  Stream_Error,             // DEVICE_ERROR : <source position>: the stream shows no number
  Heap_Exhausted,           // STORAGE_ERROR : heap exhausted
  Line_Storage_Exhausted,   // STORAGE_ERROR : line storage exhausted
  Storage_Exhausted,        // heap exhausted before the copy, line storage exhausted in it
  Faults_Not_Caught,        // PROGRAM_ERROR : processor faults cannot be caught: <call>: <text>
  Descriptor_Not_Occupied,  // PROGRAM_ERROR : standard descriptor cannot be occupied: <text>
};

struct Call_Failure {
  std::string_view call;
  Target_Class on;
  // What the failing call leaves in errno; for a call of the Windows
  // system, its last error. 0: it sets neither.
  int error;
  Report report;
  // The error whose text the report shows where the program maps the
  // system's last error to one of its own; 0: error itself.
  int reported_error = 0;
  std::string_view cannot_fail_because = {};
};

// The row of call on a target of that class; null for a call that no seam
// makes fail.
const Call_Failure* Failure_Of(std::string_view call, Target_Class on);

}  // namespace fault_injection
