#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "run_record.h"
#include "wrapped_calls.h"

namespace fault_injection {

void Write_Record_File(const std::string& path, std::string_view text) {
  const int descriptor = __real_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  while (!text.empty()) {
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  __real_close(descriptor);
}

// The kernel's own list, read past the wrappers: opendir and readdir are
// no calls that the seam stands in for.
std::optional<std::set<int>> Open_Descriptors() {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return std::nullopt;
  std::set<int> descriptors;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const int descriptor = std::atoi(entry->d_name);
    if (descriptor != dirfd(listing)) descriptors.insert(descriptor);
  }
  closedir(listing);
  return descriptors;
}

}  // namespace fault_injection
