#include <cstring>

#include "failures/failure.h"

namespace failures {

namespace {

bool Is_Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The bytes of the UTF-8 character that lead begins, by its high bits.
std::size_t Sequence_Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// How many of the first room bytes of piece can be kept without splitting
// a character that runs across the cut. Bytes that are no UTF-8 are cut
// where they stand.
std::size_t Kept_Before(std::string_view piece, std::size_t room) {
  if (room >= piece.size()) return piece.size();
  if (!Is_Continuation(static_cast<unsigned char>(piece[room]))) return room;
  constexpr std::size_t Longest_Sequence = 4;
  for (std::size_t back = 1; back < Longest_Sequence && back <= room; ++back) {
    const std::size_t start = room - back;
    const auto byte = static_cast<unsigned char>(piece[start]);
    if (Is_Continuation(byte)) continue;
    return start + Sequence_Length(byte) > room ? start : room;
  }
  return room;
}

// The escape of a control byte, as C writes it.
std::string_view Escape(unsigned char byte, char (&octal)[4]) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      octal[0] = '\\';
      octal[1] = static_cast<char>('0' + (byte >> 6));
      octal[2] = static_cast<char>('0' + ((byte >> 3) & 7));
      octal[3] = static_cast<char>('0' + (byte & 7));
      return {octal, sizeof octal};
  }
}

bool Is_Control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

Message_Text::Message_Text(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) Append(piece);
}

void Message_Text::Append(std::string_view piece) {
  if (cut_) return;
  const std::size_t room = static_cast<std::size_t>(Max_Message_Length - length_);
  const std::size_t taken = Kept_Before(piece, room);
  std::memcpy(bytes_ + length_, piece.data(), taken);
  length_ += static_cast<int>(taken);
  cut_ = taken < piece.size();
}

void Message_Text::Append_Whole(std::string_view piece) {
  if (cut_) return;
  if (piece.size() > static_cast<std::size_t>(Max_Message_Length - length_)) {
    cut_ = true;
    return;
  }
  Append(piece);
}

void Message_Text::Append_Quoted(std::string_view name) {
  while (!name.empty()) {
    std::size_t plain = 0;
    while (plain < name.size() && !Is_Control(static_cast<unsigned char>(name[plain]))) ++plain;
    Append({name.data(), plain});
    name.remove_prefix(plain);
    if (name.empty()) break;
    char octal[4];
    Append_Whole(Escape(static_cast<unsigned char>(name.front()), octal));
    name.remove_prefix(1);
  }
}

}  // namespace failures
