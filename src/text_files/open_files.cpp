/*
 * Keeps the open records in an intrusive doubly linked list headed by Open_Files, so that linking
 * and unlinking need no search and no allocation.
 */
#include "text_files/internal.h"

namespace text_files {

Text_File Open_Files = nullptr;

void Chain_File(Text_File file) {
  file->next = Open_Files;
  file->prev = nullptr;
  if (Open_Files != nullptr) Open_Files->prev = file;
  Open_Files = file;
}

void Unchain_File(Text_File file) {
  if (file->prev == nullptr) {
    Open_Files = file->next;
  } else {
    file->prev->next = file->next;
  }
  if (file->next != nullptr) file->next->prev = file->prev;
  file->next = nullptr;
  file->prev = nullptr;
}

void Close_All_Open_Files() {
  Text_File file = Open_Files;
  while (file != nullptr) {
    // Read before Close, after which the record may no longer exist.
    Text_File successor = file->next;
    Text_File closing = file;  // Close nulls its argument; callers' handles stay as they are
    Close(closing);
    file = successor;
  }
}

}  // namespace text_files
