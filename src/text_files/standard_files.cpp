#include <cerrno>
#include <cstdio>

#include "failures/kinds.h"

#include "text_files/internal.h"

namespace text_files {

namespace {

Text_File_Record Standard_Input_Record;
Text_File_Record Standard_Output_Record;
Text_File_Record Standard_Error_Record;

void Set_Up_Standard_File(Text_File file, std::FILE* stream, const char* name, File_Mode mode) {
  *file = Text_File_Record{};
  file->stream = stream;
  platform::Use_From_One_Thread(stream);
  file->name = name;
  file->passed_name = name;
  file->mode = mode;
  // A standard stream whose query fails is used all the same, as one that is no
  // regular file and is the same file as none; but not when the query fails for
  // lack of memory, which would let the input be standard output undetected.
  const platform::File_Status status = platform::Query_File(stream);
  if (status.error_number == ENOMEM) {
    failures::Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  }
  file->is_regular_file = status.kind == platform::File_Kind::Regular;
  file->identity = status.identity;
  file->is_system_file = true;
}

}  // namespace

Text_File Standard_Input = &Standard_Input_Record;
Text_File Standard_Output = &Standard_Output_Record;
Text_File Standard_Error = &Standard_Error_Record;
Text_File Current_Input = Standard_Input;
Text_File Current_Output = Standard_Output;
Text_File Current_Error = Standard_Error;

void Initialize_Standard_Files() {
  Current_Input = Standard_Input;
  Current_Output = Standard_Output;
  Current_Error = Standard_Error;

  Set_Up_Standard_File(Standard_Error, stderr, "*stderr", File_Mode::Out_File);
  Set_Up_Standard_File(Standard_Input, stdin, "*stdin", File_Mode::In_File);
  Set_Up_Standard_File(Standard_Output, stdout, "*stdout", File_Mode::Out_File);
  // Every line reaches the console at once, and nothing is left to flush
  // when the program ends by a failure.
  std::setvbuf(Standard_Output->stream, nullptr, _IONBF, 0);
  std::setvbuf(Standard_Error->stream, nullptr, _IONBF, 0);

  Chain_File(Standard_Input);
  Chain_File(Standard_Output);
  Chain_File(Standard_Error);
}

}  // namespace text_files
