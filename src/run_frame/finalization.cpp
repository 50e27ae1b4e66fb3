#include "failures/kinds.h"
#include "run_frame/run_frame.h"
#include "text_files/text_file.h"

namespace run_frame {

bool runtime_finalized = false;
void (*finalize_library_objects)() = nullptr;
bool library_exception_set = false;

void standard_library_final() {
  if (runtime_finalized) return;
  // Set first: a finalization that fails is not started again.
  runtime_finalized = true;
  if (finalize_library_objects != nullptr) finalize_library_objects();
}

void finalize_library() {
  try {
    text_files::Close_All_Open_Files();
  } catch (const failures::Exception_Occurrence&) {
    // What went wrong is not kept: the report names only the finalization.
    library_exception_set = true;
  }
  if (library_exception_set) {
    failures::Raise_Exception(failures::Program_Error, "finalize/adjust raised exception");
  }
}

}  // namespace run_frame
