// What the operations of this layer share among themselves; not for callers
// outside it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <limits>
#include <source_location>

#include "failures/failure.h"
#include "text_files/text_file.h"

namespace text_files {

// Counts stop at their greatest value instead of wrapping: a wrapped line
// count could come back to 1 and make a closing write a spurious line end.
inline void Advance(Count& count, Count by) {
  const Count left = std::numeric_limits<Count>::max() - count;
  count = by < left ? count + by : std::numeric_limits<Count>::max();
}

inline void Increment(Count& count) {
  Advance(count, 1);
}

// --- Guards ---------------------------------------------------------------

// They run for every line read or written, so they are inline and only
// their failures are calls.
[[noreturn]] void Raise_Not_Open();
[[noreturn]] void Raise_Not_Readable();
[[noreturn]] void Raise_Not_Writable();

inline void Check_File_Open(Text_File file) {
  if (file == nullptr) Raise_Not_Open();
}

inline void Check_Read_Status(Text_File file) {
  Check_File_Open(file);
  if (file->mode != File_Mode::In_File && file->mode != File_Mode::Inout_File) {
    Raise_Not_Readable();
  }
}

inline void Check_Write_Status(Text_File file) {
  Check_File_Open(file);
  if (file->mode == File_Mode::In_File) Raise_Not_Writable();
}

// --- System texts ---------------------------------------------------------

failures::Message_Text Errno_Message(int error_number);
failures::Message_Text Errno_Message(std::string_view name, int error_number);
// Device_Error with the system's text; clears the stream's indicators first
// when a file is given.
[[noreturn]] void Raise_Device_Error(Text_File file, int error_number);
// Device_Error for a stream operation that failed without a system text, named
// by the source location of the check. The stream's indicators are cleared
// first, as for a failed write, so that a caller who handles the failure finds
// the stream as its next operation leaves it, not as this one did: at the end
// of the input, that is End_Error.
[[noreturn]] void Raise_Stream_Error(Text_File file,
                                     std::source_location where = std::source_location::current());

// --- Byte access ----------------------------------------------------------

// Each line costs a Getc and an Ungetc for the page mark after its terminator,
// so both are inline and only their failures are calls, each raised from a
// function of its own so that it names its own source location.
[[noreturn]] void Raise_Getc_Failure(Text_File file);
[[noreturn]] void Raise_Ungetc_Failure(Text_File file);

inline int Getc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF && std::ferror(file->stream) != 0) Raise_Getc_Failure(file);
  return byte;
}

inline void Ungetc(int byte, Text_File file) {
  if (byte == EOF) return;
  if (std::ungetc(byte, file->stream) == EOF) Raise_Ungetc_Failure(file);
}

int Nextc(Text_File file);  // the next byte, left in the stream
void Putc(int byte, Text_File file);

// Every line is written with two of these, so it is inline and only its
// failure is a call.
inline void Write_Buf(Text_File file, const char* bytes, std::size_t size) {
  if (size != 0 && std::fwrite(bytes, size, 1, file->stream) != 1) {
    Raise_Device_Error(file, errno);
  }
}

// --- Reading --------------------------------------------------------------

// The whole-line read with its longest line given: a line of more than
// longest bytes fails with Storage_Error.
void Get_Line_Up_To(Text_File file, Line& line, std::size_t longest);

// --- Line ends -------------------------------------------------------------

// Counts the line just read as ended (its terminator consumed, or the input
// ended behind it) and consumes the page mark that may follow the terminator.
void Finish_Line(Text_File file);
// Finishes the line when End_Of_File has consumed its terminator; true then.
bool Finish_Pending_Line(Text_File file);
// For a whole-line read whose buffer the line has filled exactly: true, and the
// line finished, when the line ends there.
bool Line_Ends_At_Full_Buffer(Text_File file);

// --- Records and the list of open files ------------------------------------

// A record with the defaults of a fresh one, its mode and copies of full_name
// and passed_name, in one heap allocation; Storage_Error when the allocation
// fails.
Text_File Make_Record(File_Mode mode, std::string_view full_name, std::string_view passed_name);
// Frees what Make_Record allocated.
void Release_Record(Text_File file);

void Chain_File(Text_File file);
void Unchain_File(Text_File file);

}  // namespace text_files
