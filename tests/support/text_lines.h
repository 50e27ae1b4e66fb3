// A line of a test's own text, written the way the copy writes every line:
// through the Put_Line overload that writes a line returned by a read, so
// that tests and drivers go through the program's one write path.
#pragma once

#include <string_view>

#include "text_files/text_file.h"

namespace test_support {

// Writes bytes and a line terminator to file.
void Put_Text_Line(text_files::Text_File file, std::string_view bytes);

}  // namespace test_support
