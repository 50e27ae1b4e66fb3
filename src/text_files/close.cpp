#include <cerrno>
#include <cstdio>
#include <optional>

#include "text_files/internal.h"

namespace text_files {

namespace {

void Forget_As_Current(Text_File file) {
  for (Text_File* current : {&Current_Input, &Current_Output, &Current_Error}) {
    if (*current == file) {
      *current = nullptr;
      return;
    }
  }
}

// An output file never ends inside a line, and one to which nothing was
// written still holds a single line terminator. The standard streams are
// exempt from the second rule: they stay silent when unused.
void Terminate_Line(Text_File file) {
  if (file->mode == File_Mode::In_File) return;
  const bool inside_a_line = file->column_number != 1;
  const bool nothing_written = file != Standard_Output && file != Standard_Error &&
                               file->page_number == 1 && file->line_number == 1 &&
                               file->mode == File_Mode::Out_File;
  if (inside_a_line || nothing_written) New_Line(file, 1);
}

// The buffer is written out before the stream is closed, through fflush,
// for two reasons. A C library may take the stream off its list of open
// streams before it flushes (glibc does): a fault inside that flush would
// then cost the buffer, which the exit's flush of every listed stream
// still writes after a fault in fflush. And a C library may forget a
// flush that failed (glibc drops the buffer and its fclose then succeeds;
// wine's closes the stream and says it went well), so the flush's error
// is the close's.
int Flush_And_Close(std::FILE* stream) {
  const bool flushed = std::fflush(stream) == 0;
  const int flush_error = errno;
  const int closed = std::fclose(stream);
  if (flushed) return closed;
  errno = flush_error;
  return EOF;
}

}  // namespace

void Close(Text_File& file) {
  Check_File_Open(file);
  Forget_As_Current(file);
  // Should the terminator fail, the file stays open and listed.
  Terminate_Line(file);

  std::optional<int> close_error;
  if (!file->is_system_file && Flush_And_Close(file->stream) != 0) {
    close_error = errno;
  }
  Unchain_File(file);
  if (!file->is_system_file) {
    Release_Record(file);
  }
  file = nullptr;
  if (close_error) Raise_Device_Error(nullptr, *close_error);
}

}  // namespace text_files
