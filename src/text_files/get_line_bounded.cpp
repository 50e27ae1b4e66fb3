// The bounded read: fills a caller's buffer from the current line.
#include <cstdio>
#include <cstring>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

using failures::Raise_At;
using namespace failures::io_failures;

// One chunk is read into this area; its last place takes the NUL that the
// stream's line read puts behind the bytes.
constexpr int Scratch_Size = 80;
constexpr int Chunk = Scratch_Size - 1;

enum class Chunk_End { Line_Goes_On, Line_Ended };

// Reads at most size - 1 bytes of the current line into item after *stored.
// The stream puts a NUL behind what it read, and the area was filled with
// line terminators first, so the first terminator found tells what
// happened: followed by that NUL it is the input's own; otherwise it is a
// filler found because the input ended, with the NUL just in front of it.
// Only the byte after the first terminator is looked at, so NUL bytes in the
// input pass as ordinary characters.
Chunk_End Get_Chunk(Text_File file, char* item, Count& stored, int size) {
  char scratch[Scratch_Size];
  std::memset(scratch, Line_Terminator, size);
  if (std::fgets(scratch, size, file->stream) == nullptr) {
    if (std::ferror(file->stream) != 0) Raise_Stream_Error(file);
    if (stored > 0) return Chunk_End::Line_Ended;  // an unterminated last line
    Raise_At(End_Error);
  }
  const void* found = std::memchr(scratch, Line_Terminator, size);
  if (found == nullptr) {
    std::memcpy(item + stored, scratch, size - 1);
    stored += size - 1;
    return Chunk_End::Line_Goes_On;
  }
  const int before = static_cast<int>(static_cast<const char*>(found) - scratch);
  const bool own_terminator = before + 1 < size && scratch[before + 1] == '\0';
  const int taken = own_terminator ? before : before - 1;
  std::memcpy(item + stored, scratch, taken);
  stored += taken;
  return Chunk_End::Line_Ended;
}

}  // namespace

Count Get_Line(Text_File file, std::span<char> item) {
  Check_Read_Status(file);
  Count stored = 0;
  if (item.empty()) return stored;
  char* const bytes = item.data();
  Count left = static_cast<Count>(item.size());

  if (Finish_Pending_Line(file)) return stored;
  // The full chunks are read apart from the short last one, so that their
  // fixed size lets the scratch area be filled, and a chunk copied, without
  // a call.
  for (; left >= Scratch_Size; left -= Chunk) {
    if (Get_Chunk(file, bytes, stored, Scratch_Size) == Chunk_End::Line_Ended) {
      Finish_Line(file);
      return stored;
    }
  }
  if (left > 1 && Get_Chunk(file, bytes, stored, left) == Chunk_End::Line_Ended) {
    Finish_Line(file);
    return stored;
  }

  // One place is left: a single byte decides.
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
