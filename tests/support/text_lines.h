// A line of a test's own text, written the way the copy writes every line:
// through the Put_Line that writes a line a read gave, so that tests and
// drivers go through the program's one writing path.
#pragma once

#include <string_view>

#include "text_files/text_file.h"

namespace test_support {

// Writes bytes and a line terminator to file.
void Put_Text_Line(text_files::Text_File file, std::string_view bytes);

}  // namespace test_support
