/*
 * Predicts what a line reader returns for an input held in memory, for whole lines and for reads
 * of limited length. Both walk an offset through the input and step over a line end with
 * After_Terminator, so they share one rule for page marks, while At_End tests what is left without
 * moving.
 */
#include "line_model.h"

namespace fuzz {

namespace {

constexpr char Line_Feed = '\n';
constexpr char Form_Feed = '\f';

// The offset past the terminator at offset, and past one page mark after it.
std::size_t After_Terminator(std::string_view input, std::size_t offset, bool regular_file) {
  ++offset;
  // Only one is skipped: on a regular file "a\n\fb" gives "a" at 0 and "b" at 3, through a pipe
  // "a" at 0 and "\fb" at 2.
  if (regular_file && offset < input.size() && input[offset] == Form_Feed) ++offset;
  return offset;
}

}  // namespace

std::vector<Model_Line> Lines_Of(std::string_view input, bool regular_file) {
  std::vector<Model_Line> lines;
  std::size_t offset = 0;
  while (offset < input.size()) {
    const std::size_t end = input.find(Line_Feed, offset);
    if (end == std::string_view::npos) {
      lines.push_back({input.substr(offset), offset});
      break;
    }
    lines.push_back({input.substr(offset, end - offset), offset});
    offset = After_Terminator(input, end, regular_file);
  }
  return lines;
}

bool At_End(std::string_view input, std::size_t offset, bool regular_file) {
  const std::string_view rest = input.substr(offset);
  return rest.empty() || rest == "\n" || (regular_file && rest == "\n\f");
}

Bounded_Read Read_Bounded(std::string_view input, std::size_t& offset, std::size_t room,
                          bool regular_file) {
  if (offset == input.size()) return {{}, true};
  std::size_t length = 0;
  while (length < room && offset + length < input.size() && input[offset + length] != Line_Feed) {
    ++length;
  }
  const std::string_view stored = input.substr(offset, length);
  offset += length;
  // A line that fills room exactly leaves its terminator to the next call: "abc\n" with room 3
  // gives "abc", then an empty string that is not the end of input.
  if (length < room && offset < input.size()) {
    offset = After_Terminator(input, offset, regular_file);
  }
  return {stored, false};
}

}  // namespace fuzz
