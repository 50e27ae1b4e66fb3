/*
 * Lays out each heap-made file record as one block, the record first and its two NUL-terminated
 * names behind it, so that one free releases everything.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

namespace {

// Copies text and a NUL to place; returns the address after the copy.
char* Put_Terminated(char* place, std::string_view text) {
  std::memcpy(place, text.data(), text.size());
  place[text.size()] = '\0';
  return place + text.size() + 1;
}

}  // namespace

Text_File Make_Record(File_Mode mode, std::string_view full_name, std::string_view passed_name) {
  void* storage =
      std::malloc(sizeof(Text_File_Record) + full_name.size() + 1 + passed_name.size() + 1);
  if (storage == nullptr)
    failures::Raise_Exception(failures::Storage_Error, failures::Heap_Exhausted);
  Text_File file = new (storage) Text_File_Record{};
  char* const name = reinterpret_cast<char*>(file + 1);
  // For a full name of "/a/b", passed lies 5 bytes after name: four characters and the NUL.
  char* const passed = Put_Terminated(name, full_name);
  Put_Terminated(passed, passed_name);
  file->name = name;
  file->passed_name = passed;
  file->mode = mode;
  return file;
}

void Release_Record(Text_File file) {
  // Placement new built the record in malloc's storage, so delete would not match; both names
  // become invalid here too.
  file->~Text_File_Record();
  std::free(file);
}

}  // namespace text_files
