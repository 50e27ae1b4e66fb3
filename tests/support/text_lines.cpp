#include "text_lines.h"

#include <cstring>

#include "text_files/line.h"

namespace test_support {

void Put_Text_Line(text_files::Text_File file, std::string_view bytes) {
  text_files::Line line;
  line.Ensure_Capacity(bytes.size());
  // An empty view may have no bytes at all, and memcpy takes no null source.
  if (!bytes.empty()) std::memcpy(line.End(), bytes.data(), bytes.size());
  line.Append_Written(bytes.size());
  text_files::Put_Line(file, line);
}

}  // namespace test_support
