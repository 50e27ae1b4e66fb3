#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "failures/kinds.h"
#include "platform/platform.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

using failures::Raise_Exception;
using namespace failures::io_failures;

bool Is_In_Open_Files(const char* full_name) {
  for (Text_File file = Open_Files; file != nullptr; file = file->next) {
    if (std::strcmp(file->name, full_name) == 0) return true;
  }
  return false;
}

// The name, as it was passed, of a file that this layer opened for reading
// and that is the file identified; nullptr when there is none. The standard handles are
// left out: the copy never reads standard input, so whatever it is cannot
// be lost by writing.
const char* Same_File_Open_For_Reading(const platform::File_Identity& identity) {
  for (Text_File file = Open_Files; file != nullptr; file = file->next) {
    if (!file->is_system_file && file->mode == File_Mode::In_File && file->identity &&
        platform::Same_File(*file->identity, identity)) {
      return file->passed_name;
    }
  }
  return nullptr;
}

// The full name's block, the record and the stream are each freed or closed by
// their owner however the open ends, until the record is linked.
struct Free_Block {
  void operator()(char* block) const { std::free(block); }
};
using Full_Name_Block = std::unique_ptr<char, Free_Block>;

struct Give_Back_Record {
  void operator()(Text_File record) const { Release_Record(record); }
};
using Record_Owner = std::unique_ptr<Text_File_Record, Give_Back_Record>;

// Nothing has been written to a stream that never became a file's.
struct Close_Stream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream_Owner = std::unique_ptr<std::FILE, Close_Stream>;

// Nothing of the file has been changed when an open is refused: a file
// opened for writing is emptied only after every check.
[[noreturn]] void Refuse(const failures::Exception_Data& kind,
                         const failures::Message_Text& message) {
  Raise_Exception(kind, message);
}

// A file that is not there is Name_Error; every other refusal Use_Error.
[[noreturn]] void Refuse(const char* name, int error_number) {
  Refuse(error_number == ENOENT ? Name_Error : Use_Error, Errno_Message(name, error_number));
}

// A file is identified by querying the open stream, never by its name: any
// number of names and links may refer to one file.
//
// How a file is read depends on its kind (a page mark is skipped only in a
// regular file), and whether it may be emptied on its kind and identity: one
// whose query fails is neither read nor written.
void Refuse_Untold_Or_Directory(const char* name, const platform::File_Status& status) {
  if (status.error_number == ENOMEM) {
    Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  }
  if (status.error_number != 0) Refuse(name, status.error_number);
  if (status.kind == platform::File_Kind::Directory) Refuse(name, EISDIR);
}

void Refuse_Unusable_Input(const char* name, const platform::File_Status& status) {
  Refuse_Untold_Or_Directory(name, status);
  if (!status.identity) return;
  // What standard output writes into the input is read back when the input is a
  // file or a pipe: the copy would read its own lines for ever, and a file
  // written over would lose what has not been read. A read from a terminal or
  // the null device returns nothing of what was written to it.
  const bool gives_back_what_is_written =
      status.kind == platform::File_Kind::Regular || status.kind == platform::File_Kind::Pipe;
  if (gives_back_what_is_written && Standard_Output->identity &&
      platform::Same_File(*Standard_Output->identity, *status.identity)) {
    Refuse(Use_Error, {name, ": is the same file as standard output"});
  }
}

void Refuse_Unusable_Output(const char* name, const platform::File_Status& status) {
  Refuse_Untold_Or_Directory(name, status);
  if (!status.identity) return;
  // Emptied, the input would be gone before it was read.
  if (const char* input = Same_File_Open_For_Reading(*status.identity)) {
    Refuse(Use_Error, {name, ": is the same file as ", input});
  }
}

// The checks made before the file is opened; returns the full name.
Full_Name_Block Full_Name_Of_New_File(Text_File file, const char* name, std::string_view form) {
  if (file != nullptr) Raise_Exception(Status_Error, "file already open");
  if (!form.empty()) Raise_Exception(Use_Error, "form not supported");
  if (std::strlen(name) > platform::Longest_Name) Raise_Exception(Name_Error, "file name too long");

  Full_Name_Block full_name(platform::Full_Name(name));
  if (full_name.get() == nullptr && errno == ENOMEM) {
    Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  }
  if (full_name.get() == nullptr || full_name.get()[0] == '\0') {
    Raise_Exception(Use_Error, Errno_Message(name, errno));
  }
  if (Is_In_Open_Files(full_name.get())) Raise_Exception(Use_Error, "file already open");
  return full_name;
}

struct Opened {
  Record_Owner record;
  Stream_Owner stream;
  platform::File_Status status;
};

Opened Open_By_Name(File_Mode mode, const char* name, const char* full_name,
                    platform::Direction direction) {
  // Allocated before the file is opened, so that a failed allocation fails the
  // create before it has emptied an existing file.
  Opened opened{Record_Owner(Make_Record(mode, full_name, name)), nullptr, {}};
  opened.stream.reset(platform::Open_Stream(name, direction));
  if (opened.stream == nullptr) Refuse(name, errno);
  opened.status = platform::Query_File(opened.stream.get());
  return opened;
}

// The record, now complete, passes to the handle and joins the list.
void Link(Text_File& file, Opened& opened) {
  Text_File record = opened.record.release();
  record->stream = opened.stream.release();
  record->is_regular_file = opened.status.kind == platform::File_Kind::Regular;
  record->identity = opened.status.identity;
  file = record;
  Chain_File(file);
}

}  // namespace

void Open(Text_File& file, File_Mode mode, const char* name, std::string_view form) {
  const Full_Name_Block full_name = Full_Name_Of_New_File(file, name, form);
  if (mode != File_Mode::In_File) Raise_Exception(Use_Error, "mode not supported");
  Opened opened = Open_By_Name(mode, name, full_name.get(), platform::Direction::Read);
  Refuse_Unusable_Input(name, opened.status);
  Link(file, opened);
}

void Create(Text_File& file, File_Mode mode, const char* name, std::string_view form) {
  const Full_Name_Block full_name = Full_Name_Of_New_File(file, name, form);
  if (mode != File_Mode::Out_File) Raise_Exception(Use_Error, "mode not supported");
  Opened opened = Open_By_Name(mode, name, full_name.get(), platform::Direction::Write);
  Refuse_Unusable_Output(name, opened.status);
  // Emptying is all there is to do to a device or a pipe that is written. A
  // file that is empty already is not truncated: some file systems take a
  // truncation to zero as the sign of a file being replaced and flush it at its
  // close, which costs a short copy a tenth of its time.
  if (opened.status.kind == platform::File_Kind::Regular && !opened.status.is_empty &&
      !platform::Empty_File(opened.stream.get())) {
    Refuse(name, errno);
  }
  Link(file, opened);
}

bool Is_Open(Text_File file) {
  return file != nullptr && fileno(file->stream) != -1;
}

}  // namespace text_files
