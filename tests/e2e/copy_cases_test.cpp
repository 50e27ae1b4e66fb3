// The copy as a user sees it: input.txt goes line by line to output.txt and
// to standard output, each line ended by the build's line end.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "files.h"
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
  // until every line it sent has been echoed on standard output.
  bool producer_waits_for_echo = false;
  // The length of the working directory's path; 0: the scratch directory.
  std::size_t working_directory_length = 0;
};

namespace fs = std::filesystem;

// A directory within the scratch directory whose path has exactly length
// bytes, made of components that every file system accepts.
fs::path Directory_Of_Path_Length(const Scratch_Directory& directory, std::size_t length) {
  constexpr std::size_t Longest_Component = 200;
  std::string path = directory.Path().string();
  while (path.size() < length) {
    const std::size_t left = length - path.size() - 1;
    // No component may be empty, so the last but one leaves a separator and
    // at least one byte for the last.
    const std::size_t component =
        left > Longest_Component ? std::min(Longest_Component, left - 2) : left;
    path += '/' + std::string(component, 'd');
    fs::create_directory(path);
  }
  return path;
}

// The names inside such a directory may be too long for a path: they are
// reached from within it, as the current directory.
class Deep_Directory {
 public:
  explicit Deep_Directory(fs::path path) : path_(std::move(path)) {}
  ~Deep_Directory() {
    const Inside inside(path_);
    std::error_code ignored;
    for (const std::string_view name : {Input_Name, Output_Name}) fs::remove(name, ignored);
  }
  Deep_Directory(const Deep_Directory&) = delete;
  Deep_Directory& operator=(const Deep_Directory&) = delete;

  void Write(std::string_view name, std::string_view bytes) const {
    const Inside inside(path_);
    test_support::Write_File(name, bytes);
  }

  std::optional<std::string> Read(std::string_view name) const {
    const Inside inside(path_);
    return test_support::Read_File(name);
  }

 private:
  // The current directory for the object's lifetime.
  class Inside {
   public:
    explicit Inside(const fs::path& path) : previous_(fs::current_path()) {
      fs::current_path(path);
    }
    ~Inside() { fs::current_path(previous_); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

   private:
    fs::path previous_;
  };

  fs::path path_;
};

// A line's worth of ordinary bytes whose period (37) lines up with none of
// the reader's chunk or buffer sizes, so that a misplaced chunk shows.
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
    // Here a CR stays in its line and is written again before the line end;
    // where CR LF is the line end, the pair is one. Either way the bytes
    // are written as they were read.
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
    // The buffer of a line too long to retain is freed after it; the next
    // long line must grow its own instead of writing into a short one's.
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
    // offsets as the copy into it.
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
    // Interactive use: lines typed at the terminal are echoed on it, and
    // nothing that is shown there is read again.
    {.name = "Input_And_Standard_Output_On_One_Terminal",
     .input_kind = Input_Kind::Terminal,
     .input = [] { return "typed\nat the terminal\n"; },
     .expected = [] { return Copied("typed\nat the terminal\n"); }},
    // Lines that fill the reader's buffers exactly are echoed before the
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
  if (copy_case.input_kind == Input_Kind::Fifo && On_Windows()) {
    GTEST_SKIP() << "Windows has no FIFOs";
  }
  if (copy_case.input_kind == Input_Kind::Null_Device_Link && On_Windows()) {
    GTEST_SKIP() << "a link to the null device is Linux's; the build of Windows makes no "
                    "symbolic links";
  }
  if (copy_case.input_kind == Input_Kind::Terminal && On_Windows()) {
    GTEST_SKIP() << "a terminal that input.txt leads to is Linux's";
  }
  if (copy_case.working_directory_length != 0 && On_Windows()) {
    GTEST_SKIP() << "Windows has a shorter limit of its own for the working folder's path";
  }
  Scratch_Directory directory;
  Run_Options options;
  options.arguments = copy_case.arguments;
  options.standard_output = copy_case.standard_output;
  std::optional<Deep_Directory> deep;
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
    // wine reports no memory counters of another process.
    if (result.peak_resident_kib == 0) {
      GTEST_SKIP() << "copied as it must be, but the system reported no peak memory";
    }
    EXPECT_LT(result.peak_resident_kib, copy_case.peak_resident_limit_kib);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Copy, testing::ValuesIn(Copy_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
