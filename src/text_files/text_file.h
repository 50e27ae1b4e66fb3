// Line-oriented text files on top of the platform's buffered streams.
//
// A line is a sequence of bytes ended by a line terminator (LF). Each open file
// counts pages, lines and columns, and an output file is completed when it is
// closed: a line begun is ended, and a file to which nothing was written holds
// one line terminator. A line whose write failed or faulted is not ended: what
// was written of it stays as written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "text_files/line.h"

namespace text_files {

// The four ways a text file may be opened, numbered as a record stores
// them. Open takes In_File alone and Create Out_File alone, which is all
// the copy uses; the guards and the close still keep to all four: reading
// admits Inout_File too, and of the writing modes only Out_File gives an
// output to which nothing was written its one line terminator.
enum class File_Mode : std::uint8_t { In_File = 0, Inout_File = 1, Out_File = 2, Append_File = 3 };

// Counts run from 1 and stop growing at their greatest value.
using Count = std::int32_t;

inline constexpr char Page_Mark = '\f';

struct Text_File_Record {
  // The general part, used by the list of open files and by opening and
  // closing.
  std::FILE* stream = nullptr;
  const char* name = nullptr;  // full name, NUL-terminated
  // The name as the caller passed it, NUL-terminated. Reports name a file
  // by it: the full name holds folder names that anyone may have chosen,
  // control bytes included, which the caller's name does not.
  const char* passed_name = nullptr;
  File_Mode mode = File_Mode::In_File;
  bool is_regular_file = false;
  // Which file the stream refers to, where the system reports it.
  std::optional<platform::File_Identity> identity;
  bool is_system_file = false;  // a standard handle: never closed or freed here
  Text_File_Record* next = nullptr;
  Text_File_Record* prev = nullptr;

  // The text part.
  Count page_number = 1;
  Count line_number = 1;
  Count column_number = 1;
  // The greatest length of a line and of a page, 0 for unbounded: part of
  // every file's record, and never set by any operation, so that no line
  // is broken and no page mark is written; nothing reads them.
  Count line_length = 0;
  Count page_length = 0;
  // A line terminator, and after it possibly a page mark, were consumed by
  // End_Of_File while the reading position is still in front of them.
  bool line_mark_pending = false;
  bool page_mark_pending = false;
};

// A handle refers to a record owned by this layer; null when no file is open.
using Text_File = Text_File_Record*;

// --- Opening and closing --------------------------------------------------

// Both need a null handle; form must be empty (every default).
void Open(Text_File& file, File_Mode mode, const char* name, std::string_view form = "");
void Create(Text_File& file, File_Mode mode, const char* name, std::string_view form = "");
bool Is_Open(Text_File file);
// Completes the file's last line, closes it and sets the handle to null.
void Close(Text_File& file);

// --- Writing --------------------------------------------------------------

// Writes the line and a line terminator from the line's own buffer: the
// terminator always stands behind its bytes.
void Put_Line(Text_File file, const Line& line);
void Put_Line(const Line& line);  // on Current_Output
void New_Line(Text_File file, Count spacing = 1);

// --- Reading --------------------------------------------------------------

// The next whole line, whatever its length, into line replacing what it held,
// reusing its buffer.
void Get_Line(Text_File file, Line& line);
// Fills item from the current line; returns the number of bytes stored. The
// line's terminator is consumed only when the line ended within item. The bytes
// of item after those stored are the read's scratch buffer: what they held is
// not kept.
Count Get_Line(Text_File file, std::span<char> item);
// True when the input holds no further line.
bool End_Of_File(Text_File file);

// --- Standard handles and the program-wide list ---------------------------

extern Text_File Standard_Input;
extern Text_File Standard_Output;
extern Text_File Standard_Error;
extern Text_File Current_Input;
extern Text_File Current_Output;
extern Text_File Current_Error;

// Every open record, the standard ones included, newest first.
extern Text_File Open_Files;

// Readies the standard handles and links them into Open_Files.
void Initialize_Standard_Files();
// Closes every record still in Open_Files, newest first; a failing close
// ends the walk and its failure goes to the caller.
void Close_All_Open_Files();

}  // namespace text_files
