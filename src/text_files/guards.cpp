#include "failures/kinds.h"
#include "text_files/steps.h"

namespace text_files {

using failures::Raise_Exception;
using namespace failures::io_failures;

void Check_File_Open(Text_File file) {
  if (file == nullptr) Raise_Exception(Status_Error, "file not open");
}

void Check_Read_Status(Text_File file) {
  Check_File_Open(file);
  if (file->mode != File_Mode::In_File && file->mode != File_Mode::Inout_File) {
    Raise_Exception(Mode_Error, "file not readable");
  }
}

void Check_Write_Status(Text_File file) {
  Check_File_Open(file);
  if (file->mode == File_Mode::In_File) Raise_Exception(Mode_Error, "file not writable");
}

}  // namespace text_files
