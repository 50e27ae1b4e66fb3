#include "run_frame/run_frame.h"
#include "text_files/text_file.h"

namespace run_frame {

bool is_elaborated = false;
int exit_status = 0;

void program_init() {
  if (is_elaborated) return;
  is_elaborated = true;
  // Armed before anything can open a file, so that a failure from here on
  // still finds the open files closed at the end.
  finalize_library_objects = finalize_library;
  text_files::Initialize_Standard_Files();
}

void program_final() {
  if (!is_elaborated) return;
  is_elaborated = false;
  standard_library_final();
}

}  // namespace run_frame
