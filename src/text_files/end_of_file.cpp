#include <cstdio>

#include "text_files/internal.h"

namespace text_files {

namespace {

// Looks past a line terminator already taken: the input has ended when
// nothing follows it, or only a page mark on a regular file. A page mark
// taken here is recorded so that the next read does not look for it again.
bool Ends_After_Line_Mark(Text_File file) {
  const int byte = Getc(file);
  if (byte == EOF) return true;
  if (byte == Page_Mark && file->is_regular_file) {
    file->page_mark_pending = true;
    return Nextc(file) == EOF;
  }
  Ungetc(byte, file);
  return false;
}

}  // namespace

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
  return Ends_After_Line_Mark(file);
}

}  // namespace text_files
