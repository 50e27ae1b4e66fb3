// Drivers whose fclose of one of their two files faults once it has
// returned, as a fault late in the C library's own close would: in the
// driver's close, and in the close of the open files after a failure. The
// Linux frame driver and the Windows fault driver both run them; each links
// its calls of fclose to the wrapper here (the linker's --wrap).
#pragma once

#include <cstdio>
#include <span>

#include "driver.h"
#include "text_files/text_file.h"

namespace frame_driver {

std::span<const Driver> Fclose_Fault_Drivers();

// The file named by RUN_FRAME_FILE, open with its two lines, as
// output.txt.
text_files::Text_File Output_With_Lines();
// An input of two lines, open and read from, as input.txt. Opened before
// the made file, as input.txt is before output.txt, it is closed after it
// when the open files are closed after a failure.
text_files::Text_File Input_Read_From();

}  // namespace frame_driver
