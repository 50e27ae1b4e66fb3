/*
 * Peeks at and writes single bytes, and raises for the inline Getc and Ungetc, so that each
 * failure names its own line here.
 */
#include <cstdio>

#include "text_files/internal.h"

namespace text_files {

void Raise_Getc_Failure(Text_File file) {
  Raise_Stream_Error(file);
}

int Nextc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF) {
    // EOF without the error indicator is the end of input.
    if (std::ferror(file->stream) != 0) Raise_Stream_Error(file);
    return byte;
  }
  if (std::ungetc(byte, file->stream) == EOF) Raise_Stream_Error(file);
  return byte;
}

void Raise_Ungetc_Failure(Text_File file) {
  Raise_Stream_Error(file);
}

void Putc(int byte, Text_File file) {
  if (std::fputc(byte, file->stream) == EOF) Raise_Stream_Error(file);
}

}  // namespace text_files
