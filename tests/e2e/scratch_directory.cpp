/*
 * Gives each test a private directory under the system's temporary directory and removes it again
 * when the object goes. The constructor fixes path_, which the destructor works on; the other
 * methods take a name and resolve it through Path_Of. Setup failures are thrown as exceptions,
 * while cleanup ignores its errors.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "harness.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called before anything else can overwrite the failed call's value.
[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

Scratch_Directory::Scratch_Directory() {
  // mkdtemp replaces the X characters in place, so the string must be writable, and afterwards it
  // holds the real path.
  std::string pattern = (fs::temp_directory_path() / "linecopy-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make", pattern);
  path_ = pattern;
  // Reachable for an unprivileged run; writable by its owner only.
  if (chmod(path_.c_str(), 0755) != 0) Fail("cannot set permissions of", path_);
}

Scratch_Directory::~Scratch_Directory() {
  std::error_code ignored;
  // A directory a test made unwritable or unreadable would keep its
  // contents from being removed by a user who is not root.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(path_, ignored);
       entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    // The iterator descends only at the increment after this body, so a locked directory is opened
    // up just before it is entered. symlink_status keeps a link to a directory from passing for
    // one, which would change permissions outside the tree.
    if (entry->symlink_status(ignored).type() == fs::file_type::directory) {
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void Scratch_Directory::Write_File(std::string_view name, std::string_view bytes) const {
  const fs::path path = Path_Of(name);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close, because buffered bytes may fail only when they are flushed.
  if (!file) Fail("cannot write", path);
}

void Scratch_Directory::Make_Symlink(std::string_view name, const fs::path& target) const {
  fs::create_symlink(target, Path_Of(name));
}

void Scratch_Directory::Make_Directory(std::string_view name) const {
  fs::create_directory(Path_Of(name));
}

void Scratch_Directory::Make_Fifo(std::string_view name) const {
  const fs::path path = Path_Of(name);
  if (mkfifo(path.c_str(), 0666) != 0) Fail("cannot make FIFO", path);
}

void Scratch_Directory::Set_Permissions(std::string_view name, fs::perms permissions) const {
  fs::permissions(Path_Of(name), permissions, fs::perm_options::replace);
}

std::optional<std::string> Scratch_Directory::Read_File(std::string_view name) const {
  const fs::path path = Path_Of(name);
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and ends in the
  // exception below, not in nullopt.
  if (!fs::exists(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot read", path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace e2e
