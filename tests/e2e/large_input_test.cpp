// Inputs past what a 32-bit file offset reaches, for the 32-bit Linux builds,
// whose file offsets are 64-bit only when requested. The files are sparse,
// so that they use no disk space.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// An input of more than 2 GiB, with its lines ends spread through it: one
// every 256 MiB and one on each side of 2 GiB, where a 32-bit file offset
// ends. Everything else is a hole, so that the input uses no disk space.
class Input_Over_2_GiB : public testing::Test {
 protected:
  static constexpr off_t MiB = off_t{1} << 20;
  static constexpr off_t Size = (off_t{2} << 30) + MiB;

  static std::vector<off_t> Line_Ends() {
    std::vector<off_t> ends;
    for (off_t end = 256 * MiB - 1; end < Size; end += 256 * MiB) ends.push_back(end);
    ends.push_back((off_t{2} << 30) - 2);
    ends.push_back((off_t{2} << 30) + 1);
    ends.push_back(Size - 1);
    return ends;
  }

  // A sparse file of size bytes, with the given bytes written at offsets.
  static void Make(const std::filesystem::path& name, off_t size,
                   const std::vector<std::pair<off_t, std::string>>& pieces) {
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0) << std::strerror(errno);
    EXPECT_EQ(ftruncate(file, size), 0) << std::strerror(errno);
    for (const auto& [offset, bytes] : pieces) {
      EXPECT_EQ(pwrite(file, bytes.data(), bytes.size(), offset),
                static_cast<ssize_t>(bytes.size()));
    }
    close(file);
  }

  void SetUp() override {
    if (sizeof(void*) > 4) {
      GTEST_SKIP() << "an input past 2 GiB checks that a 32-bit build asks for 64-bit file "
                      "offsets; this build's offsets are 64-bit always, and the i386 build runs it";
    }
  }

  // Whether the two files hold the same bytes, read a chunk at a time.
  static testing::AssertionResult Same_Files(const std::filesystem::path& expected,
                                             const std::filesystem::path& actual) {
    const int first = open(expected.c_str(), O_RDONLY);
    const int second = open(actual.c_str(), O_RDONLY);
    std::vector<char> first_piece(MiB);
    std::vector<char> second_piece(MiB);
    off_t offset = 0;
    testing::AssertionResult same = testing::AssertionSuccess();
    auto piece = [](const std::vector<char>& bytes, ssize_t size) {
      return std::string_view(bytes.data(), static_cast<std::size_t>(size));
    };
    for (;;) {
      const ssize_t first_size = read(first, first_piece.data(), first_piece.size());
      const ssize_t second_size = read(second, second_piece.data(), second_piece.size());
      if (first_size < 0 || second_size < 0) {
        same = testing::AssertionFailure()
               << "cannot read the files from byte " << offset << ": " << std::strerror(errno);
        break;
      }
      const testing::AssertionResult same_piece =
          Same_Bytes(piece(first_piece, first_size), piece(second_piece, second_size));
      if (!same_piece) {
        same = testing::AssertionFailure()
               << "in the MiB from byte " << offset << ": " << same_piece.message();
        break;
      }
      if (first_size == 0) break;
      offset += first_size;
    }
    close(first);
    close(second);
    return same;
  }
};

TEST_F(Input_Over_2_GiB, Is_Copied_Whole) {
  Scratch_Directory directory;
  std::vector<std::pair<off_t, std::string>> line_ends;
  for (const off_t end : Line_Ends()) line_ends.emplace_back(end, "\n");
  Make(directory.Path_Of(Input_Name), Size, line_ends);
  Run_Options options;
  options.standard_output = Standard_Output::Null_Device;
  const Run_Result result = e2e::Run(directory, options);
  EXPECT_EQ(result.exit_status, 0) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes("", result.standard_error));
  EXPECT_TRUE(Same_Files(directory.Path_Of(Input_Name), directory.Path_Of(Output_Name)));
}

// The longest line, of 2^31 - 1 bytes, in an address space of 4 GiB at
// most: it is copied, or where its buffer cannot be allocated, the copy
// ends with the report, output.txt complete up to it.
TEST_F(Input_Over_2_GiB, Longest_Line_Is_Copied_Or_Reported) {
  Scratch_Directory directory;
  const off_t longest = (off_t{1} << 31) - 1;
  const std::string before = "before\n";
  const off_t end = static_cast<off_t>(before.size()) + longest;
  Make(directory.Path_Of(Input_Name), end + 7, {{0, before}, {end, "\nafter\n"}});
  Run_Options options;
  options.standard_output = Standard_Output::Null_Device;
  const Run_Result result = e2e::Run(directory, options);
  if (result.exit_status == 0) {
    EXPECT_TRUE(Same_Bytes("", result.standard_error));
    EXPECT_TRUE(Same_Files(directory.Path_Of(Input_Name), directory.Path_Of(Output_Name)));
  } else {
    EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(result);
    EXPECT_TRUE(
        Same_Bytes(Report("raised STORAGE_ERROR : line storage exhausted"), result.standard_error));
    EXPECT_TRUE(Same_Contents(before, directory.Read_Output()));
  }
}

}  // namespace
}  // namespace e2e
