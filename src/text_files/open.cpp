#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

using failures::Raise_Exception;
using namespace failures::io_failures;

constexpr std::size_t Max_Name_Length = 260;
// Room for the longest path the platforms form; each platform applies its
// own limit within it.
constexpr std::size_t Full_Name_Capacity = 4096;

// The only two combinations this layer is asked for; every stream is opened
// with text translation where the platform has it.
void Fopen_Mode(File_Mode mode, bool create, char (&fopen_mode)[4]) {
  if (mode == File_Mode::In_File && !create) {
    fopen_mode[0] = 'r';
  } else if (mode == File_Mode::Out_File && create) {
    fopen_mode[0] = 'w';
  } else {
    Raise_Exception(Use_Error, "mode not supported");
  }
  fopen_mode[1] = '\0';
  std::strncat(fopen_mode, platform::Text_Mode_Suffix(), 2);
}

bool Is_In_Open_Files(const char* full_name) {
  for (Text_File file = Open_Files; file != nullptr; file = file->next) {
    if (std::strcmp(file->name, full_name) == 0) return true;
  }
  return false;
}

// Made before the file is opened, so that memory that cannot be had fails
// the create before it has emptied an existing file.
Text_File Make_Record(File_Mode mode, std::string_view full_name) {
  void* storage = std::malloc(sizeof(Text_File_Record) + full_name.size() + 1);
  if (storage == nullptr) Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  Text_File file = new (storage) Text_File_Record{};
  file->name = reinterpret_cast<char*>(file + 1);
  std::memcpy(file->name, full_name.data(), full_name.size());
  file->name[full_name.size()] = '\0';
  file->mode = mode;
  return file;
}

void Release_Record(Text_File file) {
  file->~Text_File_Record();
  std::free(file);
}

void Open_File(Text_File& file, File_Mode mode, const char* name, std::string_view form,
               bool create) {
  if (file != nullptr) Raise_Exception(Status_Error, "file already open");
  if (!form.empty()) Raise_Exception(Use_Error, "form not supported");
  if (std::strlen(name) > Max_Name_Length) Raise_Exception(Name_Error, "file name too long");

  char full_name[Full_Name_Capacity];
  if (!platform::Full_Name(name, full_name) || full_name[0] == '\0') {
    Raise_Exception(Use_Error, Errno_Message(name, errno));
  }
  if (Is_In_Open_Files(full_name)) Raise_Exception(Use_Error, "file already open");

  char fopen_mode[4];
  Fopen_Mode(mode, create, fopen_mode);
  Text_File record = Make_Record(mode, full_name);
  std::optional<bool> is_regular_file;
  std::FILE* stream = platform::Open_Stream(name, fopen_mode, is_regular_file);
  int error_number = stream == nullptr ? errno : 0;
  // How a file is read depends on what it is (a page mark is skipped only
  // in a regular file), so one whose kind cannot be told is not read. A file
  // that is only written needs no kind.
  if (stream != nullptr && !is_regular_file && mode == File_Mode::In_File) {
    error_number = errno;
    platform::Close_Stream(stream);
    stream = nullptr;
  }
  if (stream == nullptr) {
    Release_Record(record);
    Raise_Exception(error_number == ENOENT ? Name_Error : Use_Error,
                    Errno_Message(name, error_number));
  }
  record->stream = stream;
  record->is_regular_file = is_regular_file.value_or(false);

  file = record;
  Chain_File(file);
}

}  // namespace

void Open(Text_File& file, File_Mode mode, const char* name, std::string_view form) {
  Open_File(file, mode, name, form, false);
}

void Create(Text_File& file, File_Mode mode, const char* name, std::string_view form) {
  Open_File(file, mode, name, form, true);
}

bool Is_Open(Text_File file) {
  return file != nullptr && fileno(file->stream) != -1;
}

}  // namespace text_files
