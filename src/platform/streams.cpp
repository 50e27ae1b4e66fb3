// The stream calls that both platforms' C libraries spell the same way.
#include <cerrno>

#include "platform/platform.h"

namespace platform {

char* Read_Up_To_Line_End(char* buffer, int limit, Stream* stream) {
  // At most limit - 1 bytes are stored, since the NUL needs a place.
  return std::fgets(buffer, limit, stream);
}

int Read_Byte(Stream* stream) {
  return std::fgetc(stream);
}

int Push_Back_Byte(int byte, Stream* stream) {
  return std::ungetc(byte, stream);
}

std::size_t Write_Block(const void* bytes, std::size_t size, Stream* stream) {
  // The block is one item, so the result is 1 when all of it was taken and 0 otherwise; a size of
  // 0 also gives 0.
  return std::fwrite(bytes, size, 1, stream);
}

int Write_Byte(int byte, Stream* stream) {
  return std::fputc(byte, stream);
}

void Make_Unbuffered(Stream* stream) {
  // This has to come before any other operation on the stream.
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

bool Has_Error(Stream* stream) {
  return std::ferror(stream) != 0;
}

void Clear_Error(Stream* stream) {
  // This resets the end-of-file mark as well.
  std::clearerr(stream);
}

Stream* Standard_Input_Stream() {
  return stdin;
}
Stream* Standard_Output_Stream() {
  return stdout;
}
Stream* Standard_Error_Stream() {
  return stderr;
}

int Last_Error() {
  return errno;
}

}  // namespace platform
