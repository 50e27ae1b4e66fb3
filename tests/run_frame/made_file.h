// The file named by RUN_FRAME_FILE, which a driver leaves open with two
// lines in its buffer before it faults.
#pragma once

namespace frame_driver {

void Write_Lines_To_Made_File();

}  // namespace frame_driver
