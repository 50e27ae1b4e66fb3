// The whole-line read: bounded reads on room that doubles, until the line
// is complete, all in one buffer that becomes the result.
#include <algorithm>

#include "text_files/internal.h"

namespace text_files {

namespace {

constexpr std::size_t First_Capacity = 500;

}  // namespace

void Get_Line(Text_File file, Line& line) {
  Get_Line_Up_To(file, line, Longest_Line);
}

void Get_Line_Up_To(Text_File file, Line& line, std::size_t longest) {
  line.Empty_For_Next_Line();
  for (;;) {
    // Each bounded read may store as many bytes as the line holds so far,
    // and at least First_Capacity: 500, 500, 1000, 2000, ...
    const std::size_t so_far = line.View().size();
    const std::size_t room = std::min(std::max(First_Capacity, so_far), longest - so_far);
    if (room == 0) {
      // A line of the longest length is complete when its terminator came
      // next; only a longer one cannot be stored.
      if (!file->line_mark_pending) Raise_Line_Storage_Exhausted();
      Terminator_Step(file);
      return;
    }
    line.Ensure_Capacity(so_far + room);
    const Count stored = Get_Line(file, std::span<char>(line.End(), room));
    line.Append_Written(static_cast<std::size_t>(stored));
    if (static_cast<std::size_t>(stored) < room) return;

    // The room is exactly full, so the line may go on. On a pipe or a
    // terminal the terminator completes the line at once: the byte after it
    // may come only once this line has been passed on.
    if (!file->is_regular_file) {
      const int byte = Getc(file);
      if (byte == EOF) return;
      if (byte == Line_Terminator) {
        Terminator_Step(file);
        return;
      }
      Ungetc(byte, file);
      continue;
    }
    // Should the look-ahead take this line's terminator and find the end
    // behind it, the terminator is counted here; otherwise the next bounded
    // read (or, at the longest length, the check above) finds it pending and
    // completes the line.
    if (End_Of_File(file)) {
      if (file->line_mark_pending) Terminator_Step(file);
      return;
    }
  }
}

}  // namespace text_files
