#include "failures/kinds.h"
#include "text_files/steps.h"

namespace text_files {

using failures::Raise_At;
using failures::io_failures::Device_Error;
using platform::End_Of_Stream;

int Getc(Text_File file) {
  const int byte = platform::Read_Byte(file->stream);
  if (byte == End_Of_Stream && platform::Has_Error(file->stream)) Raise_At(Device_Error);
  return byte;
}

int Nextc(Text_File file) {
  const int byte = platform::Read_Byte(file->stream);
  if (byte == End_Of_Stream) {
    if (platform::Has_Error(file->stream)) Raise_At(Device_Error);
    return byte;
  }
  if (platform::Push_Back_Byte(byte, file->stream) == End_Of_Stream) Raise_At(Device_Error);
  return byte;
}

void Ungetc(int byte, Text_File file) {
  if (byte == End_Of_Stream) return;
  if (platform::Push_Back_Byte(byte, file->stream) == End_Of_Stream) Raise_At(Device_Error);
}

void Putc(int byte, Text_File file) {
  if (platform::Write_Byte(byte, file->stream) == End_Of_Stream) Raise_At(Device_Error);
}

void Write_Buf(Text_File file, const char* bytes, std::size_t size) {
  if (size != 0 && platform::Write_Block(bytes, size, file->stream) != 1) {
    Raise_Device_Error(file, platform::Last_Error());
  }
}

}  // namespace text_files
