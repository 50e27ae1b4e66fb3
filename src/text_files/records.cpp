#include <cstdlib>
#include <cstring>
#include <new>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

Text_File Make_Record(File_Mode mode, std::string_view full_name) {
  void* storage = std::malloc(sizeof(Text_File_Record) + full_name.size() + 1);
  if (storage == nullptr)
    failures::Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  Text_File file = new (storage) Text_File_Record{};
  char* const name = reinterpret_cast<char*>(file + 1);
  std::memcpy(name, full_name.data(), full_name.size());
  name[full_name.size()] = '\0';
  file->name = name;
  file->mode = mode;
  return file;
}

void Release_Record(Text_File file) {
  file->~Text_File_Record();
  std::free(file);
}

}  // namespace text_files
