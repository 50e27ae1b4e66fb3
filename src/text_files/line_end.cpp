// Where a line ends: the line terminator, and in a regular file the page mark
// right after it. A look-ahead may consume these bytes before the line's read
// has counted them; what it consumed is recorded in the record's pending flags,
// which are set, cleared and tested only here.
#include <cstdio>

#include "text_files/internal.h"

namespace text_files {

namespace {

enum class After_Terminator { Input_Ended, Page_Mark, More_Input };

// Reads the byte after a line terminator already consumed. An FF there is a
// page mark only in a regular file, and is consumed; any other byte is pushed
// back into the stream. End_Of_File reads here on a pipe too, where an FF is
// the first byte of the next line.
After_Terminator Look_After_Terminator(Text_File file) {
  const int byte = Getc(file);
  if (byte == EOF) return After_Terminator::Input_Ended;
  if (byte == Page_Mark && file->is_regular_file) return After_Terminator::Page_Mark;
  Ungetc(byte, file);
  return After_Terminator::More_Input;
}

void Start_Page(Text_File file) {
  Increment(file->page_number);
  file->line_number = 1;
}

}  // namespace

void Finish_Line(Text_File file) {
  file->line_mark_pending = false;
  Increment(file->line_number);
  file->column_number = 1;
  if (file->page_mark_pending) {
    file->page_mark_pending = false;
    Start_Page(file);
    return;
  }
  // Only a regular file is read past the terminator: on a pipe or a terminal
  // the byte after a line may arrive only once the line has been returned to
  // the caller.
  if (file->is_regular_file && Look_After_Terminator(file) == After_Terminator::Page_Mark) {
    Start_Page(file);
  }
}

bool Finish_Pending_Line(Text_File file) {
  if (!file->line_mark_pending) return false;
  Finish_Line(file);
  return true;
}

bool Line_Ends_At_Full_Buffer(Text_File file) {
  // On a pipe or a terminal the terminator completes the line at once.
  if (!file->is_regular_file) {
    const int byte = Getc(file);
    if (byte == EOF) return true;
    if (byte == Line_Terminator) {
      Finish_Line(file);
      return true;
    }
    Ungetc(byte, file);
    return false;
  }
  // If the look-ahead consumes this line's terminator and finds the end of
  // input behind it, the line is finished here; otherwise the next bounded read
  // (or, at the longest length, the whole-line read's check) finds the
  // terminator pending and finishes the line.
  if (!End_Of_File(file)) return false;
  Finish_Pending_Line(file);
  return true;
}

bool End_Of_File(Text_File file) {
  Check_Read_Status(file);
  if (!file->line_mark_pending) {
    const int byte = Getc(file);
    if (byte == EOF) return true;
    if (byte != Line_Terminator) {
      Ungetc(byte, file);
      return false;
    }
    file->line_mark_pending = true;
  } else if (file->page_mark_pending) {
    return Nextc(file) == EOF;
  }
  switch (Look_After_Terminator(file)) {
    case After_Terminator::Input_Ended:
      return true;
    case After_Terminator::Page_Mark:
      // Recorded, so that finishing the line does not look for it again.
      file->page_mark_pending = true;
      return Nextc(file) == EOF;
    case After_Terminator::More_Input:
      break;
  }
  return false;
}

}  // namespace text_files
