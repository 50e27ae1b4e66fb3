#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

inline constexpr std::string_view Input_Name = "input.txt";
inline constexpr std::string_view Output_Name = "output.txt";

// A fresh temporary directory, removed with everything in it when the object
// is destroyed (permissions are restored first, so that nothing a test
// locked survives it). Every user may enter it; only its owner may write in
// it. As the current directory, it stays current for the object's lifetime,
// so that relative names resolve into it.
class Scratch_Directory {
 public:
  enum class Use { Apart, As_Current_Directory };

  explicit Scratch_Directory(Use use = Use::Apart);
  ~Scratch_Directory();
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // name is relative to the directory, in UTF-8 on every platform; "." is
  // the directory itself.
  std::filesystem::path Path_Of(std::string_view name) const {
    return path_ / std::u8string(name.begin(), name.end());
  }

  void Write_File(std::string_view name, std::string_view bytes) const;
  void Write_Input(std::string_view bytes) const { Write_File(Input_Name, bytes); }
  void Write_Output(std::string_view bytes) const { Write_File(Output_Name, bytes); }
  void Make_Symlink(std::string_view name, const std::filesystem::path& target) const;
  void Make_Directory(std::string_view name) const;
  void Set_Permissions(std::string_view name, std::filesystem::perms permissions) const;

  // Nothing when the file does not exist.
  std::optional<std::string> Read_File(std::string_view name) const;
  std::optional<std::string> Read_Output() const { return Read_File(Output_Name); }

 private:
  std::filesystem::path path_;
  // The current directory before this one replaced it.
  std::optional<std::filesystem::path> previous_;
};

}  // namespace test_support
