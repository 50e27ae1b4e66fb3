#include <windows.h>

#include "run_record.h"

namespace fault_injection {

// The file functions of the system, which the seam does not stand in for.
void Write_Record_File(const std::string& path, std::string_view text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD written = 0;
    if (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0 ||
        written == 0) {
      break;
    }
    text.remove_prefix(written);
  }
  CloseHandle(file);
}

// The C runtime keeps no list of its descriptors that the seam could read
// past its own wrappers: what the program leaves open shows in the streams
// alone.
std::optional<std::set<int>> Open_Descriptors() {
  return std::nullopt;
}

}  // namespace fault_injection
