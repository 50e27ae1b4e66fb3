// The Windows side of the platform layer, run under wine: names as UTF-8
// into the wide-character calls, full names, the regular-file query, the
// error texts and the memory probe.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

// A fresh folder, the current directory while a test runs.
class In_Scratch_Folder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temporary[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
    folder_ = std::wstring(temporary) + L"platform_test_" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  }

  void TearDown() override {
    for (const wchar_t* name : Made) {
      DeleteFileW(name);
      RemoveDirectoryW(name);
    }
    SetCurrentDirectoryW(L"\\");
    RemoveDirectoryW(folder_.c_str());
  }

 private:
  static constexpr const wchar_t* Made[] = {L"folder", L"plain.txt", L"\u00e4.txt"};
  std::wstring folder_;
};

std::optional<std::string> Full_Name_Of(const char* name, std::size_t room = 4096) {
  std::string full(room, '\x7f');
  if (!platform::Full_Name(name, full)) return std::nullopt;
  full.resize(std::strlen(full.c_str()));
  return full;
}

TEST(Full_Name, Is_Absolute_Lower_Cased_With_Backslashes) {
  EXPECT_EQ(Full_Name_Of("C:/Some Folder/Input.TXT"), "c:\\some folder\\input.txt");
  EXPECT_EQ(Full_Name_Of("C:\\A\\..\\B\\.\\Output.txt"), "c:\\b\\output.txt");
  // Windows folds the case of every letter, not only of ASCII.
  EXPECT_EQ(Full_Name_Of("C:\\\xc3\x84.txt"), "c:\\\xc3\xa4.txt");
}

TEST_F(In_Scratch_Folder, Full_Name_Of_A_Relative_Name_Puts_The_Current_Folder_In_Front) {
  const std::optional<std::string> full = Full_Name_Of("Sub/Name.TXT");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->substr(1, 2), ":\\") << *full;
  EXPECT_TRUE(full->ends_with("\\sub\\name.txt")) << *full;
}

TEST(Full_Name, Too_Long_Is_Refused) {
  // 130 characters of two bytes each: short enough as UTF-16, too long as
  // UTF-8.
  std::string two_byte_letters = "C:\\";
  for (int count = 0; count < 130; ++count) two_byte_letters += "\xc3\xa4";
  const struct {
    std::string name;
    std::size_t room;
  } cases[] = {
      {"C:\\" + std::string(257, 'a'), 4096},
      {two_byte_letters, 4096},
      {"C:\\input.txt", 8},
  };
  for (const auto& too_long : cases) {
    errno = 0;
    EXPECT_FALSE(Full_Name_Of(too_long.name.c_str(), too_long.room)) << too_long.name;
    EXPECT_EQ(errno, ENAMETOOLONG) << too_long.name;
  }
}

TEST_F(In_Scratch_Folder, Open_Stream_Refuses_With_The_Error_Number) {
  ASSERT_TRUE(CreateDirectoryW(L"folder", nullptr));
  const struct {
    std::string name;
    const char* mode;
    int error_number;
  } cases[] = {
      {"folder", "rt", EISDIR},      {"folder", "wt", EISDIR},
      {"missing.txt", "rt", ENOENT}, {std::string(261, 'a'), "wt", ENAMETOOLONG},
      {"\xff.txt", "wt", EILSEQ},
  };
  for (const auto& refused : cases) {
    errno = 0;
    std::optional<bool> is_regular_file;
    EXPECT_EQ(platform::Open_Stream(refused.name.c_str(), refused.mode, is_regular_file), nullptr)
        << refused.name;
    EXPECT_EQ(errno, refused.error_number) << refused.name;
  }
}

TEST_F(In_Scratch_Folder, Open_Stream_Names_The_File_In_Utf_16) {
  std::optional<bool> is_regular_file;
  std::FILE* stream = platform::Open_Stream("\xc3\xa4.txt", "wt", is_regular_file);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(is_regular_file, true);
  std::fclose(stream);
  EXPECT_NE(GetFileAttributesW(L"\u00e4.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(In_Scratch_Folder, Is_Regular_File_Only_For_A_Disk_File) {
  std::FILE* plain = _wfopen(L"plain.txt", L"wt");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(platform::Is_Regular_File(_fileno(plain)));
  std::fclose(plain);
  const int device = _open("NUL", _O_RDONLY);
  ASSERT_GE(device, 0);
  EXPECT_FALSE(platform::Is_Regular_File(device));
  _close(device);
  EXPECT_FALSE(platform::Is_Regular_File(-1));
}

TEST(Error_Text, Is_The_Libraries_Text_Or_Nothing) {
  EXPECT_STREQ(platform::Error_Text(ENOENT), "No such file or directory");
  EXPECT_STREQ(platform::Error_Text(EACCES), "Permission denied");
  // Numbers that the library's table leaves unused, and those around it.
  for (const int unknown : {15, 26, -1, _sys_nerr, 1000}) {
    EXPECT_EQ(platform::Error_Text(unknown), nullptr) << unknown;
  }
}

TEST(Is_Readable, Only_Committed_Memory_That_May_Be_Read) {
  constexpr SIZE_T Page = 4096;
  const struct {
    DWORD allocation;
    DWORD protection;
    bool readable;
  } cases[] = {
      {MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, true},
      {MEM_RESERVE | MEM_COMMIT, PAGE_READONLY, true},
      {MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS, false},
      {MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD, false},
      {MEM_RESERVE, PAGE_READWRITE, false},
  };
  for (const auto& memory : cases) {
    void* page = VirtualAlloc(nullptr, Page, memory.allocation, memory.protection);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(platform::Is_Readable(reinterpret_cast<std::uintptr_t>(page) + 8), memory.readable)
        << std::hex << memory.allocation << " " << memory.protection;
    VirtualFree(page, 0, MEM_RELEASE);
  }
}

}  // namespace
