// The Windows side of the platform layer, run under wine: names as UTF-8
// into the wide-character calls, full names, opening without truncating, the
// query of a stream's kind and identity, the error texts, the memory probe
// and the blocks that grow in place.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "files.h"
#include "platform/platform.h"
#include "same_bytes.h"
#include "scratch_directory.h"

namespace platform {

void PrintTo(File_Kind kind, std::ostream* out) {
  switch (kind) {
    case File_Kind::Regular:
      *out << "Regular";
      return;
    case File_Kind::Directory:
      *out << "Directory";
      return;
    case File_Kind::Pipe:
      *out << "Pipe";
      return;
    case File_Kind::Other:
      *out << "Other";
      return;
  }
  *out << "File_Kind " << static_cast<int>(kind);
}

}  // namespace platform

namespace {

using enum platform::Direction;

// A fresh folder, the current directory while a test runs.
class In_Scratch_Folder : public testing::Test {
 private:
  test_support::Scratch_Directory folder_{
      test_support::Scratch_Directory::Use::As_Current_Directory};
};

std::optional<std::string> Full_Name_Of(const char* name) {
  char* full = platform::Full_Name(name);
  if (full == nullptr) return std::nullopt;
  std::string copy(full);
  std::free(full);
  return copy;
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

// The full name gets a buffer as large as it needs: more than MAX_PATH
// bytes in UTF-8 though fewer units in UTF-16, or more than MAX_PATH units.
TEST(Full_Name, Is_Formed_Beyond_Max_Path) {
  std::string upper = "C:\\";
  std::string lower = "c:\\";
  for (int count = 0; count < 130; ++count) {
    upper += "\xc3\x84";
    lower += "\xc3\xa4";
  }
  EXPECT_EQ(Full_Name_Of(upper.c_str()), lower);
  EXPECT_EQ(Full_Name_Of(("C:\\" + std::string(257, 'A')).c_str()), "c:\\" + std::string(257, 'a'));
}

TEST(Full_Name, Of_What_The_System_Cannot_Form_Is_Refused) {
  const struct {
    const char* name;
    int error_number;
  } cases[] = {{"", EINVAL}, {"\xff.txt", EILSEQ}};
  for (const auto& refused : cases) {
    errno = 0;
    EXPECT_FALSE(Full_Name_Of(refused.name)) << refused.name;
    EXPECT_EQ(errno, refused.error_number) << refused.name;
  }
}

TEST_F(In_Scratch_Folder, Open_Stream_Refuses_With_The_Error_Number) {
  ASSERT_TRUE(CreateDirectoryW(L"folder", nullptr));
  const struct {
    std::string name;
    platform::Direction direction;
    int error_number;
  } cases[] = {
      {"folder", Read, EISDIR},      {"folder", Write, EISDIR},
      {"missing.txt", Read, ENOENT}, {std::string(261, 'a'), Write, ENAMETOOLONG},
      {"\xff.txt", Write, EILSEQ},
  };
  for (const auto& refused : cases) {
    errno = 0;
    EXPECT_EQ(platform::Open_Stream(refused.name.c_str(), refused.direction), nullptr)
        << refused.name;
    EXPECT_EQ(errno, refused.error_number) << refused.name;
  }
}

TEST_F(In_Scratch_Folder, Open_Stream_Names_The_File_In_Utf_16) {
  std::FILE* stream = platform::Open_Stream("\xc3\xa4.txt", Write);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(platform::Query_File(stream).kind, platform::File_Kind::Regular);
  std::fclose(stream);
  EXPECT_NE(GetFileAttributesW(L"\u00e4.txt"), INVALID_FILE_ATTRIBUTES);
}

using test_support::Read_File;
using test_support::Same_Contents;
using test_support::Write_File;

// Opened for writing, a file keeps its bytes until it is truncated, and then
// is written in text mode.
TEST_F(In_Scratch_Folder, Open_Stream_For_Writing_Empties_Only_On_Request) {
  Write_File(L"plain.txt", "old text\r\n");
  std::FILE* stream = platform::Open_Stream("plain.txt", Write);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(Same_Contents("old text\r\n", Read_File(L"plain.txt")));
  EXPECT_TRUE(platform::Empty_File(stream));
  std::fputs("new\n", stream);
  std::fclose(stream);
  EXPECT_TRUE(Same_Contents("new\r\n", Read_File(L"plain.txt")));
}

struct Queried {
  platform::File_Status status;
  bool opened = false;
};

Queried Query_Of(const char* name) {
  std::FILE* stream = platform::Open_Stream(name, Read);
  if (stream == nullptr) return {};
  Queried queried{platform::Query_File(stream), true};
  std::fclose(stream);
  return queried;
}

// Two names of one file give one identity; another file gives another.
TEST_F(In_Scratch_Folder, Query_File_Identifies_A_Disk_File_By_Its_Handle) {
  Write_File(L"plain.txt", "a\n");
  Write_File(L"other.txt", "a\n");
  ASSERT_TRUE(CreateHardLinkW(L"link.txt", L"plain.txt", nullptr));
  const Queried plain = Query_Of("plain.txt");
  const Queried link = Query_Of("LINK.TXT");
  const Queried other = Query_Of("other.txt");
  ASSERT_TRUE(plain.opened && link.opened && other.opened);
  for (const Queried& file : {plain, link, other}) {
    EXPECT_EQ(file.status.error_number, 0);
    EXPECT_EQ(file.status.kind, platform::File_Kind::Regular);
    EXPECT_TRUE(file.status.identity);
  }
  ASSERT_TRUE(plain.status.identity && link.status.identity && other.status.identity);
  EXPECT_TRUE(platform::Same_File(*plain.status.identity, *link.status.identity));
  EXPECT_FALSE(platform::Same_File(*plain.status.identity, *other.status.identity));
}

// An empty file is not truncated again, so it must be distinguished from
// one with bytes in it.
TEST_F(In_Scratch_Folder, Query_File_Tells_Whether_A_Disk_File_Is_Empty) {
  Write_File(L"empty.txt", "");
  Write_File(L"plain.txt", "a\n");
  const Queried empty = Query_Of("empty.txt");
  const Queried plain = Query_Of("plain.txt");
  ASSERT_TRUE(empty.opened && plain.opened);
  EXPECT_TRUE(empty.status.is_empty);
  EXPECT_FALSE(plain.status.is_empty);
}

TEST(Query_File, A_Device_Is_Other_And_Has_No_Identity) {
  const Queried device = Query_Of("NUL");
  ASSERT_TRUE(device.opened);
  EXPECT_EQ(device.status.error_number, 0);
  EXPECT_EQ(device.status.kind, platform::File_Kind::Other);
  EXPECT_FALSE(device.status.identity);
}

TEST(Query_File, A_Pipe_Is_A_Pipe_And_Has_No_Identity) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 64, _O_TEXT), 0);
  std::FILE* stream = _fdopen(ends[0], "rt");
  ASSERT_NE(stream, nullptr);
  const platform::File_Status status = platform::Query_File(stream);
  std::fclose(stream);
  _close(ends[1]);
  EXPECT_EQ(status.error_number, 0);
  EXPECT_EQ(status.kind, platform::File_Kind::Pipe);
  EXPECT_FALSE(status.identity);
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

// A block grows in place, so that its bytes are never copied; a growth
// that fails leaves the block as it was.
TEST(Grow_Block, Grows_In_Place_Up_To_The_Most_And_Keeps_Its_Bytes) {
  constexpr std::size_t Most = std::size_t{1} << 30;
  char* const block = platform::Grow_Block(nullptr, 100, Most);
  ASSERT_NE(block, nullptr);
  std::memset(block, 'a', 100);
  char* const grown = platform::Grow_Block(block, Most, Most);
  ASSERT_EQ(grown, block);
  grown[Most - 1] = 'z';
  EXPECT_EQ(std::string(grown, 100), std::string(100, 'a'));

  errno = 0;
  EXPECT_EQ(platform::Grow_Block(grown, Most + 4096, Most), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(std::string(grown, 100), std::string(100, 'a'));
  EXPECT_EQ(grown[Most - 1], 'z');
  platform::Release_Block(grown);
}

TEST(Grow_Block, More_Address_Space_Than_There_Is_Is_Refused) {
  errno = 0;
  EXPECT_EQ(platform::Grow_Block(nullptr, 100, std::size_t{1} << 62), nullptr);
  EXPECT_EQ(errno, ENOMEM);
}

}  // namespace
