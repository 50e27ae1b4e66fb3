#include "scratch_directory.h"

#include <random>
#include <system_error>

#include "files.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

// A directory with a name not yet in use, created in the temporary directory.
fs::path Fresh_Directory() {
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> letter(0, Letters.size() - 1);
  for (;;) {
    std::string name = "linecopy-test-";
    for (int count = 0; count < 6; ++count) name += Letters[letter(random)];
    fs::path path = fs::temp_directory_path() / name;
    if (fs::create_directory(path)) return path;
  }
}

}  // namespace

Scratch_Directory::Scratch_Directory(Use use) : path_(Fresh_Directory()) {
  // Reachable for an unprivileged run; writable by its owner only.
  fs::permissions(path_,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  if (use == Use::As_Current_Directory) {
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
}

Scratch_Directory::~Scratch_Directory() {
  std::error_code ignored;
  // A directory cannot be removed while it is the current one on Windows.
  if (previous_) fs::current_path(*previous_, ignored);
  // A directory a test made unwritable or unreadable would keep its
  // contents from being removed by a user who is not root.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(path_, ignored);
       entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
    if (entry->symlink_status(ignored).type() == fs::file_type::directory) {
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void Scratch_Directory::Write_File(std::string_view name, std::string_view bytes) const {
  test_support::Write_File(Path_Of(name), bytes);
}

void Scratch_Directory::Make_Symlink(std::string_view name, const fs::path& target) const {
  fs::create_symlink(target, Path_Of(name));
}

void Scratch_Directory::Make_Directory(std::string_view name) const {
  fs::create_directory(Path_Of(name));
}

void Scratch_Directory::Set_Permissions(std::string_view name, fs::perms permissions) const {
  fs::permissions(Path_Of(name), permissions, fs::perm_options::replace);
}

std::optional<std::string> Scratch_Directory::Read_File(std::string_view name) const {
  return test_support::Read_File(Path_Of(name));
}

}  // namespace test_support
