// The copy as a user sees it: input.txt goes line by line to output.txt and
// to standard output, each line ended by the build's line end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct Expected {
  std::optional<std::string> output_file;  // nothing: output.txt must not exist
  std::string standard_output;
  std::string standard_error;
  int exit_status = 0;
};

// Both outputs receive the same copy.
Expected Copied(std::string_view lf_text) {
  const std::string copy = With_Line_Ends(lf_text);
  return {copy, copy, "", 0};
}

// output.txt receives the copy, and standard output nothing of it.
Expected Copied_Into_The_File_Alone(std::string_view lf_text) {
  return {With_Line_Ends(lf_text), "", "", 0};
}

// Terminal: input.txt names the terminal that is standard output, and the
// input is typed at it.
enum class Input_Kind { Regular_File, Fifo, Null_Device_Link, Terminal, Missing };

struct Copy_Case {
  const char* name;
  Input_Kind input_kind;
  std::function<std::string()> input;
  std::function<Expected()> expected;
  std::optional<std::string> existing_output = std::nullopt;
  std::vector<std::string> arguments = {};
  long peak_resident_limit_kib = 0;  // 0: not checked
  Standard_Output standard_output = Standard_Output::Captured;
  // The FIFO's producer sends nothing more, and does not end the input,
  // until every line it sent has come back on standard output.
  bool producer_waits_for_echo = false;
  // The length of the working directory's path; 0: the scratch directory.
  std::size_t working_directory_length = 0;
};

// A directory within the scratch directory whose path has exactly length
// bytes, made of components that every file system takes.
std::filesystem::path Directory_Of_Path_Length(const Scratch_Directory& directory,
                                               std::size_t length) {
  constexpr std::size_t Longest_Component = 200;
  std::string path = directory.Path().string();
  while (path.size() < length) {
    const std::size_t left = length - path.size() - 1;
    // No component may be empty, so the last but one leaves room for one.
    const std::size_t component =
        left > Longest_Component ? std::min(Longest_Component, left - 2) : left;
    path += '/' + std::string(component, 'd');
    if (mkdir(path.c_str(), 0755) != 0) ADD_FAILURE() << "mkdir: " << std::strerror(errno);
  }
  return path;
}

// The names inside such a directory may be too long for a path: they are
// reached from a descriptor of the directory.
class Directory_Descriptor {
 public:
  explicit Directory_Descriptor(const std::filesystem::path& path)
      : descriptor_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Directory_Descriptor() {
    for (const std::string_view name : {Input_Name, Output_Name}) {
      unlinkat(descriptor_, std::string(name).c_str(), 0);
    }
    close(descriptor_);
  }
  Directory_Descriptor(const Directory_Descriptor&) = delete;
  Directory_Descriptor& operator=(const Directory_Descriptor&) = delete;

  void Write(std::string_view name, std::string_view bytes) const {
    const int file = openat(descriptor_, std::string(name).c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << name;
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
  }

  std::optional<std::string> Read(std::string_view name) const {
    const int file = openat(descriptor_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string bytes;
    char block[4096];
    for (ssize_t got; (got = read(file, block, sizeof block)) > 0;) {
      bytes.append(block, static_cast<std::size_t>(got));
    }
    close(file);
    return bytes;
  }

 private:
  int descriptor_;
};

// A line's worth of ordinary bytes whose period (37) lines up with none of
// the reader's chunk or buffer sizes, so that a misplaced piece shows.
std::string Lines_Of_Every_Length(std::size_t longest) {
  std::string text;
  for (std::size_t length = 0; length <= longest; ++length) text += Pattern(length) + '\n';
  return text;
}

std::string Nul_And_High_Bytes() {
  using namespace std::string_literals;
  std::string text = "\0x\0y\n"s;
  for (int byte = 128; byte <= 255; ++byte) text += static_cast<char>(byte);
  text += "\0\n\x80\xff\0"s;  // the last line unterminated, ending in NUL
  return text;
}

const std::string Page_Marks = "\fa\n\fb\n\f\fc\nd\f\n\f";

const Copy_Case Copy_Cases[] = {
    {"Empty_Input_Leaves_One_Line_End_In_The_File", Input_Kind::Regular_File, [] { return ""; },
     [] { return Copied_Into_The_File_Alone("\n"); }},
    {"One_Line_End", Input_Kind::Regular_File, [] { return "\n"; }, [] { return Copied("\n"); }},
    {"Unterminated_Last_Line", Input_Kind::Regular_File, [] { return "first\nlast"; },
     [] { return Copied("first\nlast\n"); }},
    // Here a CR stays in its line and comes out again before the line end;
    // where CR LF is the line end, the pair is one. Either way the bytes
    // come out as they went in.
    {"Cr_Lf", Input_Kind::Regular_File, [] { return "abc\r\nd\re\r\n"; },
     [] {
       return Expected{"abc\r\nd\re\r\n", "abc\r\nd\re\r\n", "", 0};
     }},
    {"Page_Marks_After_A_Line_End_Skipped_In_A_Regular_File", Input_Kind::Regular_File,
     [] { return Page_Marks; }, [] { return Copied("\fa\nb\n\fc\nd\f\n"); }},
    {"Page_Marks_Kept_Through_A_Fifo", Input_Kind::Fifo, [] { return Page_Marks; },
     [] { return Copied("\fa\n\fb\n\f\fc\nd\f\n\f\n"); }},
    {"Nul_And_High_Bytes", Input_Kind::Regular_File, Nul_And_High_Bytes,
     [] { return Copied(Nul_And_High_Bytes() + '\n'); }},
    {"Lines_Of_Every_Length_Up_To_1100", Input_Kind::Regular_File,
     [] { return Lines_Of_Every_Length(1100); },
     [] { return Copied(Lines_Of_Every_Length(1100)); }},
    {"Line_Of_A_Million_Bytes", Input_Kind::Regular_File,
     [] { return "before\n" + Pattern(1'000'000) + "\nafter\n"; },
     [] { return Copied("before\n" + Pattern(1'000'000) + "\nafter\n"); }},
    // The storage of a line too long to keep is given back after it; the
    // next long line must grow its own instead of writing into the room of
    // a short one.
    {"Long_Line_After_A_Line_Of_Over_A_MiB", Input_Kind::Regular_File,
     [] { return Pattern(3 << 20) + '\n' + Pattern(2 << 20) + "\nafter\n"; },
     [] { return Copied(Pattern(3 << 20) + '\n' + Pattern(2 << 20) + "\nafter\n"); }},
    {"Line_Of_Fifty_Million_Bytes_In_Under_70_MB",
     Input_Kind::Regular_File,
     [] { return Pattern(50'000'000); },
     [] { return Copied(Pattern(50'000'000) + '\n'); },
     std::nullopt,
     {},
     70'000'000 / 1024},
    {"Existing_Output_Is_Emptied", Input_Kind::Regular_File, [] { return "new\n"; },
     [] { return Copied("new\n"); }, "old text, longer than the new\nsecond old line\n"},
    {"Arguments_Are_Ignored",
     Input_Kind::Regular_File,
     [] { return "a\nb\n"; },
     [] { return Copied("a\nb\n"); },
     std::nullopt,
     {"other.txt", "output.txt", "--help", ""}},
    // Standard output onto output.txt writes the same bytes at the same
    // places as the copy into it.
    {.name = "Standard_Output_Onto_The_Output",
     .input_kind = Input_Kind::Regular_File,
     .input = [] { return "a\nb\n"; },
     .expected = [] { return Copied_Into_The_File_Alone("a\nb\n"); },
     .standard_output = Standard_Output::Onto_Output},
    // One file that is no regular file may be both the input and standard
    // output.
    {.name = "Input_And_Standard_Output_On_The_Null_Device",
     .input_kind = Input_Kind::Null_Device_Link,
     .input = [] { return ""; },
     .expected = [] { return Copied_Into_The_File_Alone("\n"); },
     .standard_output = Standard_Output::Null_Device},
    // Interactive use: lines typed at the terminal come back on it, and
    // nothing that is shown there is read again.
    {.name = "Input_And_Standard_Output_On_One_Terminal",
     .input_kind = Input_Kind::Terminal,
     .input = [] { return "typed\nat the terminal\n"; },
     .expected = [] { return Copied("typed\nat the terminal\n"); }},
    // Lines that fill the reader's buffers exactly come back before the
    // producer sends the next or ends the input.
    {.name = "Lines_Of_Buffer_Length_Passed_On_At_Once_Through_A_Fifo",
     .input_kind = Input_Kind::Fifo,
     .input = [] { return Pattern(500) + '\n' + Pattern(1000) + '\n'; },
     .expected = [] { return Copied(Pattern(500) + '\n' + Pattern(1000) + '\n'); },
     .producer_waits_for_echo = true},
    // Between 4085 and 4095 bytes the full name would not fit a path of the
    // system's longest length, though the open needs no such path.
    {.name = "Working_Directory_With_A_Path_Of_4090_Bytes",
     .input_kind = Input_Kind::Regular_File,
     .input = [] { return "deep\n"; },
     .expected = [] { return Copied("deep\n"); },
     .working_directory_length = 4090},
    {"Missing_Input_Is_Reported_And_Creates_Nothing", Input_Kind::Missing, [] { return ""; },
     [] {
       return Expected{std::nullopt, "",
                       With_Line_Ends("\nraised FAILURES.IO_FAILURES.NAME_ERROR : "
                                      "input.txt: No such file or directory\n"),
                       1};
     }},
};

void PrintTo(const Copy_Case& copy_case, std::ostream* out) {
  *out << copy_case.name;
}

class Copy : public testing::TestWithParam<Copy_Case> {};

TEST_P(Copy, Gives_Both_Outputs_Byte_For_Byte) {
  const Copy_Case& copy_case = GetParam();
  if (copy_case.input_kind == Input_Kind::Fifo && Under_Runner()) {
    GTEST_SKIP() << "the platform of a build behind a runner has no FIFOs";
  }
  if (copy_case.input_kind == Input_Kind::Null_Device_Link && Under_Runner()) {
    GTEST_SKIP() << "behind the runner, a link to /dev/null does not lead to the null device";
  }
  if (copy_case.input_kind == Input_Kind::Terminal && Under_Runner()) {
    GTEST_SKIP() << "behind the runner, a link to a terminal does not lead to the console";
  }
  if (copy_case.working_directory_length != 0 && Under_Runner()) {
    GTEST_SKIP() << "behind the runner, paths have the platform's own limit";
  }
  Scratch_Directory directory;
  Run_Options options;
  options.arguments = copy_case.arguments;
  options.standard_output = copy_case.standard_output;
  std::optional<Directory_Descriptor> deep;
  if (copy_case.working_directory_length != 0) {
    options.working_directory =
        Directory_Of_Path_Length(directory, copy_case.working_directory_length);
    deep.emplace(*options.working_directory);
  }
  auto write_file = [&](std::string_view name, std::string_view bytes) {
    if (deep) {
      deep->Write(name, bytes);
    } else {
      directory.Write_File(name, bytes);
    }
  };
  switch (copy_case.input_kind) {
    case Input_Kind::Regular_File:
      write_file(Input_Name, copy_case.input());
      break;
    case Input_Kind::Fifo:
      Make_Fifo(directory.Path_Of(Input_Name));
      options.input_fifo_bytes = copy_case.input();
      options.input_fifo_waits_for_echo = copy_case.producer_waits_for_echo;
      if (copy_case.producer_waits_for_echo) options.time_limit = std::chrono::seconds(20);
      break;
    case Input_Kind::Null_Device_Link:
      directory.Make_Symlink(Input_Name, "/dev/null");
      break;
    case Input_Kind::Terminal:
      options.standard_output = Standard_Output::Terminal_Read_As_Input;
      options.typed_at_terminal = copy_case.input();
      break;
    case Input_Kind::Missing:
      break;
  }
  if (copy_case.existing_output) write_file(Output_Name, *copy_case.existing_output);

  const Run_Result result = e2e::Run(directory, options);
  const Expected expected = copy_case.expected();
  EXPECT_EQ(result.exit_status, expected.exit_status) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes(expected.standard_output, result.standard_output)) << "standard output";
  EXPECT_TRUE(Same_Bytes(expected.standard_error, result.standard_error)) << "standard error";
  const std::optional<std::string> output_file =
      deep ? deep->Read(Output_Name) : directory.Read_Output();
  if (!expected.output_file) {
    EXPECT_FALSE(output_file) << "output.txt was created";
  } else if (!output_file) {
    ADD_FAILURE() << "output.txt was not created";
  } else {
    EXPECT_TRUE(Same_Bytes(*expected.output_file, *output_file)) << "output.txt";
  }
  if (copy_case.peak_resident_limit_kib != 0) {
    if (const std::optional<std::string> reason = Peak_Memory_Not_The_Programs()) {
      GTEST_SKIP() << "copied as it must be, but the peak memory is not measured: " << *reason;
    }
    EXPECT_LT(result.peak_resident_kib, copy_case.peak_resident_limit_kib);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Copy, testing::ValuesIn(Copy_Cases),
                         testing::PrintToStringParamName());

// An input of more than 2 GiB, with its lines ends spread through it: one
// every 256 MiB and one on each side of 2 GiB, where a 32-bit file offset
// ends. Everything else is a hole, so that the input takes no disk.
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
    if (Under_Runner()) {
      GTEST_SKIP() << "the Windows program is a 64-bit one; this input is for the 32-bit Linux "
                      "builds, whose file offsets are 64-bit only when asked for";
    }
    if (sizeof(void*) > 4) {
      GTEST_SKIP() << "a 64-bit file offset needs no asking for; the 32-bit builds copy this input";
    }
  }

  // Whether the two files hold the same bytes, read a piece at a time.
  static testing::AssertionResult Same_Contents(const std::filesystem::path& expected,
                                                const std::filesystem::path& actual) {
    const int first = open(expected.c_str(), O_RDONLY);
    const int second = open(actual.c_str(), O_RDONLY);
    std::vector<char> first_piece(MiB);
    std::vector<char> second_piece(MiB);
    off_t offset = 0;
    testing::AssertionResult same = testing::AssertionSuccess();
    for (;;) {
      const ssize_t first_size = read(first, first_piece.data(), first_piece.size());
      const ssize_t second_size = read(second, second_piece.data(), second_piece.size());
      if (first_size != second_size || std::memcmp(first_piece.data(), second_piece.data(),
                                                   std::max<ssize_t>(first_size, 0)) != 0) {
        same = testing::AssertionFailure() << "the files differ in the MiB from byte " << offset;
        break;
      }
      if (first_size <= 0) break;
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
  EXPECT_EQ(result.standard_error, "");
  EXPECT_TRUE(Same_Contents(directory.Path_Of(Input_Name), directory.Path_Of(Output_Name)));
}

// The longest line, of 2^31 - 1 bytes, in an address space of 4 GiB at
// most: it is copied, or where the storage for it cannot be had, the copy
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
    EXPECT_EQ(result.standard_error, "");
    EXPECT_TRUE(Same_Contents(directory.Path_Of(Input_Name), directory.Path_Of(Output_Name)));
  } else {
    EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(result);
    EXPECT_EQ(result.standard_error, Report("raised STORAGE_ERROR : line storage exhausted"));
    EXPECT_EQ(directory.Read_Output(), before);
  }
}

}  // namespace
}  // namespace e2e
