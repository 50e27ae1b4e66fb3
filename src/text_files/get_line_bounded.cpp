// The bounded read: fills a caller's buffer from the current line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

using failures::Raise_At;
using namespace failures::io_failures;

// The buffer size of one chunk read: the bytes it returns, at most Chunk, and
// the NUL that fgets stores after them.
constexpr int Chunk_Buffer_Size = 80;
constexpr int Chunk = Chunk_Buffer_Size - 1;

enum class Chunk_End { Line_Goes_On, Line_Ended };

// Reads at most size - 1 bytes of the current line straight into item after
// stored, where size bytes of buffer are left. The buffer was filled with line
// terminators first, and fgets stores a NUL after what it read, so the bytes
// before that NUL are the line's and already in place, and only a NUL in the
// last byte means that the whole buffer was read. Otherwise the first
// terminator distinguishes the two ends: followed by that NUL it is the input's
// own; if not, it is filler reached because the input ended, with the NUL just
// before it. Only the byte after the first terminator is examined, so NUL bytes
// in the input pass as ordinary characters.
Chunk_End Get_Chunk(Text_File file, char* item, Count& stored, int size) {
  char* const chunk = item + stored;
  std::memset(chunk, Line_Terminator, size);
  if (std::fgets(chunk, size, file->stream) == nullptr) {
    if (std::ferror(file->stream) != 0) Raise_Stream_Error(file);
    if (stored > 0) return Chunk_End::Line_Ended;  // an unterminated last line
    Raise_At(End_Error);
  }
  // Most chunks of a long line are read whole, and need no search.
  if (chunk[size - 1] == '\0') {
    if (chunk[size - 2] != Line_Terminator) {
      stored += size - 1;
      return Chunk_End::Line_Goes_On;
    }
    stored += size - 2;
    return Chunk_End::Line_Ended;
  }
  const void* found = std::memchr(chunk, Line_Terminator, size);
  const int before = static_cast<int>(static_cast<const char*>(found) - chunk);
  const bool own_terminator = before + 1 < size && chunk[before + 1] == '\0';
  stored += own_terminator ? before : before - 1;
  return Chunk_End::Line_Ended;
}

}  // namespace

Count Get_Line(Text_File file, std::span<char> item) {
  Check_Read_Status(file);
  Count stored = 0;
  if (item.empty()) return stored;
  char* const bytes = item.data();
  // The number of bytes stored is returned as a Count, so buffer beyond the
  // greatest Count is left unused rather than let the narrowed size wrap.
  Count left = static_cast<Count>(
      std::min(item.size(), static_cast<std::size_t>(std::numeric_limits<Count>::max())));

  if (Finish_Pending_Line(file)) return stored;
  // The full chunks are read separately from the short last one, so that their
  // fixed size lets their buffer be filled without a call.
  for (; left >= Chunk_Buffer_Size; left -= Chunk) {
    if (Get_Chunk(file, bytes, stored, Chunk_Buffer_Size) == Chunk_End::Line_Ended) {
      Finish_Line(file);
      return stored;
    }
  }
  if (left > 1 && Get_Chunk(file, bytes, stored, left) == Chunk_End::Line_Ended) {
    Finish_Line(file);
    return stored;
  }

  // One byte of buffer is left: a single byte read decides.
  const int byte = Getc(file);
  if (byte == EOF) {
    if (stored == 0) Raise_At(End_Error);
    return stored;  // an unterminated last line: no terminator to count
  }
  if (byte == Line_Terminator) {
    Finish_Line(file);
    return stored;
  }
  bytes[stored++] = static_cast<char>(byte);
  Advance(file->column_number, stored);
  return stored;
}

}  // namespace text_files
