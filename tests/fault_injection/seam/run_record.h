// What one run of the fault-injection build does at the platform boundary:
// which call is made to fail, and a record of every call, of the streams
// and descriptors still open and of the heap blocks still allocated when
// the process ends.
//
// The plan comes from the environment, which only this build reads:
//   LINECOPY_FAULT_AT     the number of the call to fail, counted from 1,
//                         or several, separated by commas, where one
//                         failure leads to a path that only another can
//                         fail; absent or 0 for a clean run
//   LINECOPY_FAULT_MODE   "once" (default): only that call fails;
//                         "persist": every later call on the same target
//                         fails too, as a full disk or a dead device would
//   LINECOPY_FAULT_ERRNO  the error number that the failing call sets
//                         instead of its own; absent or 0 for its own
//   LINECOPY_FAULT_TRACE  the file that receives the record at exit
#pragma once

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "call_failures.h"

namespace fault_injection {

// Makes the record now, so that it is written at exit after everything
// that was set up after it; else the first counted call makes it.
void Start_Record();

// Counts the call and returns whether it is to fail. target names what the
// call works on: a file name, "stdin", "stdout", "stderr", "heap" or
// "cwd". site is the address the call returns to.
bool Should_Fail(const char* call, const std::string& target, const void* site);
// Sets errno for a call that was made to fail: to the error of its row in
// the table of call failures, unless the plan names another.
void Fail_With(std::string_view call, Target_Class on = Target_Class::Any);
// The last error that a call of the Windows system leaves when it is made
// to fail: the error of its row.
int Last_Error_Of(std::string_view call, Target_Class on = Target_Class::Any);

// A descriptor that open returned, named until a stream takes ownership of
// it.
void Descriptor_Opened(int descriptor, const char* name);
void Stream_Opened(std::FILE* stream, const char* name, const char* mode);
void Stream_Closed(std::FILE* stream);
std::string Target_Of(std::FILE* stream);
std::string Target_Of_Descriptor(int descriptor);
bool Is_Output_Stream(std::FILE* stream);
// What a stream or a named target is, as the table of call failures
// distinguishes them.
Target_Class Class_Of(std::FILE* stream);
Target_Class Class_Of(std::string_view target);

void Block_Held(void* block);
void Block_Released(void* block);

// The descriptors open in the process now, where the platform lists them.
// Defined per platform.
std::optional<std::set<int>> Open_Descriptors();

// Writes text to the file at path past the wrappers, so that writing the
// record is no call of the program's. Defined per platform.
void Write_Record_File(const std::string& path, std::string_view text);

}  // namespace fault_injection
