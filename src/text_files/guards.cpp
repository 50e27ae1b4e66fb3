/*
 * Raises what the inline checks find: Status_Error for a null handle, Mode_Error for a mode that
 * forbids the operation.
 */
#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

using failures::Raise_Exception;
using namespace failures::io_failures;

void Raise_Not_Open() {
  Raise_Exception(Status_Error, "file not open");
}

void Raise_Not_Readable() {
  Raise_Exception(Mode_Error, "file not readable");
}

void Raise_Not_Writable() {
  Raise_Exception(Mode_Error, "file not writable");
}

}  // namespace text_files
