// The whole-line read: bounded reads of doubling size, until the line is
// complete, all into one buffer that becomes the result.
#include <algorithm>

#include "text_files/internal.h"

namespace text_files {

void Get_Line(Text_File file, Line& line) {
  Get_Line_Up_To(file, line, Longest_Line);
}

void Get_Line_Up_To(Text_File file, Line& line, std::size_t longest) {
  line.Empty_For_Next_Line();
  for (;;) {
    // Each bounded read may store as many bytes as the line holds so far,
    // and at least First_Capacity: 500, 500, 1000, 2000, ...
    const std::size_t so_far = line.View().size();
    const std::size_t read_size = std::min(std::max(First_Capacity, so_far), longest - so_far);
    if (read_size == 0) {
      // A line of the longest length is complete when its terminator came
      // next; only a longer one cannot be stored.
      if (!Finish_Pending_Line(file)) Raise_Line_Storage_Exhausted();
      return;
    }
    line.Ensure_Capacity(so_far + read_size);
    const Count stored = Get_Line(file, std::span<char>(line.End(), read_size));
    line.Append_Written(static_cast<std::size_t>(stored));
    if (static_cast<std::size_t>(stored) < read_size) return;
    // The read filled the buffer exactly, so the line may go on.
    if (Line_Ends_At_Full_Buffer(file)) return;
  }
}

}  // namespace text_files
