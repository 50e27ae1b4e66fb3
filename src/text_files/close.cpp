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

// A line begun and not yet ended is ended, and an output file to which nothing
// was written still holds a single line terminator. The standard streams are
// exempt from the second rule: they stay silent when unused. Put_Line leaves
// the column at 1 however its writes end, so the part of a line written before
// a write of it failed or faulted stays unterminated: a terminator behind it
// would make the cut line look whole to a reader who checks the last byte.
void Terminate_Line(Text_File file) {
  if (file->mode == File_Mode::In_File) return;
  const bool inside_a_line = file->column_number != 1;
  const bool nothing_written = file != Standard_Output && file != Standard_Error &&
                               file->page_number == 1 && file->line_number == 1 &&
                               file->mode == File_Mode::Out_File;
  if (inside_a_line || nothing_written) New_Line(file, 1);
}

// The stream is flushed by fflush before fclose, for two reasons. A C library
// may unlink the stream from its list of open streams before it flushes (glibc
// does): a fault inside that flush would then lose the buffer, which the exit's
// flush of every listed stream still writes after a fault in fflush. And a C
// library may discard a flush that failed (glibc drops the buffer and its
// fclose then succeeds; wine's closes the stream and returns success), so the
// flush's error is returned as the close's.
std::optional<int> Flush(std::FILE* stream) {
  if (std::fflush(stream) == 0) return std::nullopt;
  return errno;
}

std::optional<int> Close_Stream(std::FILE* stream) {
  if (std::fclose(stream) == 0) return std::nullopt;
  return errno;
}

}  // namespace

void Close(Text_File& file) {
  Check_File_Open(file);
  Forget_As_Current(file);
  // If the terminator's write fails, the file stays open and in the list.
  Terminate_Line(file);

  // A fault inside the flush leaves the file in the list: its stream is intact,
  // and the close at program end or the exit's flush still flushes its buffer.
  std::optional<int> close_error;
  if (!file->is_system_file) close_error = Flush(file->stream);
  // Once fclose has begun, it may free the stream at any point: a fault there
  // must not lead the close at program end to this record, which would close
  // the freed stream again.
  Unchain_File(file);
  if (!file->is_system_file) {
    const std::optional<int> fclose_error = Close_Stream(file->stream);
    if (!close_error) close_error = fclose_error;
    Release_Record(file);
  }
  file = nullptr;
  if (close_error) Raise_Device_Error(nullptr, *close_error);
}

}  // namespace text_files
