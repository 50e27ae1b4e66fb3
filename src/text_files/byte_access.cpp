#include <cerrno>
#include <cstdio>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

using failures::Raise_At;
using failures::io_failures::Device_Error;

int Getc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF && std::ferror(file->stream) != 0) Raise_At(Device_Error);
  return byte;
}

int Nextc(Text_File file) {
  const int byte = std::fgetc(file->stream);
  if (byte == EOF) {
    if (std::ferror(file->stream) != 0) Raise_At(Device_Error);
    return byte;
  }
  if (std::ungetc(byte, file->stream) == EOF) Raise_At(Device_Error);
  return byte;
}

void Ungetc(int byte, Text_File file) {
  if (byte == EOF) return;
  if (std::ungetc(byte, file->stream) == EOF) Raise_At(Device_Error);
}

void Putc(int byte, Text_File file) {
  if (std::fputc(byte, file->stream) == EOF) Raise_At(Device_Error);
}

void Write_Buf(Text_File file, const char* bytes, std::size_t size) {
  if (size != 0 && std::fwrite(bytes, size, 1, file->stream) != 1) {
    Raise_Device_Error(file, errno);
  }
}

}  // namespace text_files
