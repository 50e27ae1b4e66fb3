// The whole-line read: bounded reads on room that doubles, until the line
// is complete, all in one buffer that becomes the result.
#include <algorithm>
#include <limits>

#include "text_files/internal.h"

namespace text_files {

namespace {

constexpr std::size_t First_Capacity = 500;
// A line's length is a Count.
constexpr std::size_t Longest_Line = std::numeric_limits<Count>::max();

}  // namespace

void Get_Line(Text_File file, Line& line) {
  line.Empty_For_Next_Line();
  for (;;) {
    // Each bounded read may store as many bytes as the line holds so far,
    // and at least First_Capacity: 500, 500, 1000, 2000, ...
    const std::size_t so_far = line.View().size();
    const std::size_t room = std::min(std::max(First_Capacity, so_far), Longest_Line - so_far);
    if (room == 0) Raise_Line_Storage_Exhausted();
    line.Ensure_Capacity(so_far + room);
    const Count stored = Get_Line(file, std::span<char>(line.End(), room));
    line.Append_Written(static_cast<std::size_t>(stored));
    if (static_cast<std::size_t>(stored) < room) return;

    // The room is exactly full, so the line may go on. Should the look-ahead
    // take this line's terminator, it is counted here; otherwise the next
    // bounded read finds it pending and completes the line.
    if (End_Of_File(file)) {
      if (file->line_mark_pending) {
        file->line_mark_pending = false;
        Terminator_Step(file);
      }
      return;
    }
  }
}

}  // namespace text_files
