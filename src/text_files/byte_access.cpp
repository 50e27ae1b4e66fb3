#include <cstdio>

#include "text_files/internal.h"

namespace text_files {

int Getc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF && std::ferror(file->stream) != 0) Raise_Stream_Error(file);
  return byte;
}

int Peekc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF) {
    if (std::ferror(file->stream) != 0) Raise_Stream_Error(file);
    return byte;
  }
  if (std::ungetc(byte, file->stream) == EOF) Raise_Stream_Error(file);
  return byte;
}

void Ungetc(int byte, Text_File file) {
  if (byte == EOF) return;
  if (std::ungetc(byte, file->stream) == EOF) Raise_Stream_Error(file);
}

void Putc(int byte, Text_File file) {
  if (std::fputc(byte, file->stream) == EOF) Raise_Stream_Error(file);
}

}  // namespace text_files
