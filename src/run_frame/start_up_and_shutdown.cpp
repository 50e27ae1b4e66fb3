// Start-up before the driver and shutdown after it, each at most once, and
// the program-end finalization, which shutdown and the failure report share
// and which runs at most once whichever reaches it first.
#include "failures/kinds.h"
#include "run_frame/run_frame.h"
#include "text_files/text_file.h"

namespace run_frame {

namespace {

// Start-up has run and shutdown has not, so that each runs once.
bool is_elaborated = false;
bool runtime_finalized = false;
// The program-end finalization, armed by start-up: a failure reported
// before start-up (a process that cannot be settled, faults that cannot be
// caught, no driver stack) finds it null, and no file is open to close.
void (*finalize_library_objects)() = nullptr;
// A close failed in the program-end closing, whose failure is dropped:
// this alone is kept of it, and becomes the Program_Error reported instead.
bool library_exception_set = false;
bool closing_under_way = false;

// For as long as the closing closes files and raises its failure, whether it
// returns or unwinds.
class Closing {
 public:
  Closing() { closing_under_way = true; }
  ~Closing() { closing_under_way = false; }
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
};

}  // namespace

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

void standard_library_final() {
  if (runtime_finalized) return;
  // Set first: a finalization that fails is not started again.
  runtime_finalized = true;
  if (finalize_library_objects != nullptr) finalize_library_objects();
}

void finalize_library() {
  // The raise allocates its exception: should that allocation fault (a heap
  // whose bookkeeping a failed close corrupted, say), the fault is still the
  // closing's, whose report allocates nothing from the heap.
  const Closing closing;
  try {
    text_files::Close_All_Open_Files();
  } catch (const failures::Exception_Occurrence&) {
    // What went wrong is not kept: the report names only the finalization.
    library_exception_set = true;
  }
  if (library_exception_set) {
    failures::Raise_Exception(failures::Program_Error, Failed_Closing);
  }
}

bool Closing_Under_Way() {
  return closing_under_way;
}

}  // namespace run_frame
