// Opening, creating and closing files: the records they make, the failures
// they give, and what a close adds to an output file.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "failures/kinds.h"
#include "support.h"
#include "text_lines.h"

namespace text_files_test {
namespace {

namespace fs = std::filesystem;
using namespace failures::io_failures;
using text_files::Close;
using text_files::Create;
using text_files::File_Mode;
using text_files::Is_Open;
using text_files::Open;
using text_files::Open_Files;
using text_files::Text_File;

// The listing also counts the descriptor that the directory iterator itself holds. It is there in
// each count, so it cancels out when two counts are compared.
std::size_t Open_Descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class Files : public testing::Test {
 protected:
  // TearDown runs before the directory member is destroyed, so leftover files are closed while
  // their directory still exists.
  void TearDown() override { Close_Leftovers(); }

  Scratch_Directory directory{As_Current_Directory};
};

// When Open throws, Close is not reached. Should the open succeed against expectation, the file is
// closed again and the case reports that no failure came.
void Open_Input() {
  Text_File file = nullptr;
  Open(file, File_Mode::In_File, "input.txt");
  Close(file);
}

void Create_Output() {
  Text_File file = nullptr;
  Create(file, File_Mode::Out_File, "output.txt");
  Close(file);
}

// The current directory is removed from under the process.
void Remove_Current_Directory() {
  fs::create_directory("gone");
  fs::current_path("gone");
  // From inside the directory the name "gone" would be looked up within itself, so the absolute
  // path is used. Linux lets an empty directory be removed while a process is in it, after which
  // relative names lead nowhere.
  fs::remove(fs::current_path());
}

// The expected failure covers both the kind and the whole message, so a case also fixes how the
// name is shown in front of the error text.
struct Open_Failure_Case {
  const char* name;
  std::function<void()> prepare;
  std::function<void()> action;
  Failure expected;
};

void PrintTo(const Open_Failure_Case& failure_case, std::ostream* out) {
  *out << failure_case.name;
}

// ENOENT appears as Name_Error and EISDIR as Use_Error, each behind the name as the caller wrote
// it. Linux allows a directory to be opened read-only, so for the input case EISDIR does not come
// from a plain open.
const Open_Failure_Case Open_Failure_Cases[] = {
    {"Missing_Input",
     [] {},
     Open_Input,
     {&Name_Error, "input.txt: " + std::string(std::strerror(ENOENT))}},
    {"Input_Is_A_Directory",
     [] { fs::create_directory("input.txt"); },
     Open_Input,
     {&Use_Error, "input.txt: " + std::string(std::strerror(EISDIR))}},
    {"Input_Is_A_Dangling_Link",
     [] { fs::create_symlink("nowhere", "input.txt"); },
     Open_Input,
     {&Name_Error, "input.txt: " + std::string(std::strerror(ENOENT))}},
    {"Input_In_A_Removed_Directory",
     Remove_Current_Directory,
     Open_Input,
     {&Name_Error, "input.txt: " + std::string(std::strerror(ENOENT))}},
    {"Output_Is_A_Directory",
     [] { fs::create_directory("output.txt"); },
     Create_Output,
     {&Use_Error, "output.txt: " + std::string(std::strerror(EISDIR))}},
    {"Output_In_A_Removed_Directory",
     Remove_Current_Directory,
     Create_Output,
     {&Name_Error, "output.txt: " + std::string(std::strerror(ENOENT))}},
    // No full name at all: the error is getcwd's.
    {"Empty_Name_In_A_Removed_Directory",
     Remove_Current_Directory,
     [] {
       // With an empty name the message begins directly with the colon, since nothing stands in
       // front of it.
       Text_File file = nullptr;
       Open(file, File_Mode::In_File, "");
     },
     {&Use_Error, ": " + std::string(std::strerror(ENOENT))}},
    // Only the form of the platform's default and the one direction of each
    // call are supported; refused before any file is opened or made.
    {"Form_Given_To_Open",
     [] { Write_File("input.txt", "line\n"); },
     [] {
       Text_File file = nullptr;
       Open(file, File_Mode::In_File, "input.txt", "shared=no");
     },
     {&Use_Error, "form not supported"}},
    {"Form_Given_To_Create",
     [] {},
     [] {
       Text_File file = nullptr;
       Create(file, File_Mode::Out_File, "output.txt", "shared=no");
     },
     {&Use_Error, "form not supported"}},
    {"Open_For_Writing",
     [] { Write_File("input.txt", "line\n"); },
     [] {
       Text_File file = nullptr;
       Open(file, File_Mode::Inout_File, "input.txt");
     },
     {&Use_Error, "mode not supported"}},
    {"Create_For_Reading",
     [] {},
     [] {
       Text_File file = nullptr;
       Create(file, File_Mode::In_File, "output.txt");
     },
     {&Use_Error, "mode not supported"}},
    // The message holds 200 bytes: what follows the name is cut there.
    {"Message_Cut_Behind_A_Long_Name",
     [] {},
     [] {
       Text_File file = nullptr;
       // 199 bytes of name and the colon make up the 200, so not even the space after the colon
       // fits. The name is still short enough for Linux to look it up, which keeps the error at
       // ENOENT and the kind at Name_Error.
       Open(file, File_Mode::In_File, std::string(199, 'n').c_str());
     },
     {&Name_Error, std::string(199, 'n') + ":"}},
};

class Open_Failure : public Files, public testing::WithParamInterface<Open_Failure_Case> {};

TEST_P(Open_Failure, Names_The_File_As_Passed_And_Leaves_Nothing_Open) {
  GetParam().prepare();
  // Counted after the preparation, so that the difference below comes from the action alone.
  const std::size_t descriptors = Open_Descriptors();
  // An action that does not fail gives an empty optional, which is unequal to any expected
  // failure, so a wrongly accepted call is caught here.
  EXPECT_EQ(Failure_Of(GetParam().action), GetParam().expected);
  EXPECT_EQ(Open_Files, nullptr);
  EXPECT_EQ(Open_Descriptors(), descriptors) << "a stream was left open";
  // One case makes output.txt a directory beforehand, and that must not count. What is ruled out
  // is a regular file left behind by a refused Create.
  EXPECT_FALSE(fs::exists("output.txt") && fs::is_regular_file("output.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Open_Failure, testing::ValuesIn(Open_Failure_Cases),
                         testing::PrintToStringParamName());

TEST_F(Files, Missing_Input_Fails_With_The_Full_Name_Of_Its_Kind) {
  // The substitute has a valid kind, so the next line can follow the pointer even if no failure
  // came; the comparisons then fail instead of crashing.
  const Failure failure = Failure_Of(Open_Input).value_or(Failure{&Use_Error, "(no failure)"});
  EXPECT_STREQ(failure.kind->Full_Name, "FAILURES.IO_FAILURES.NAME_ERROR");
  // The text is spelled out here, whereas the table above builds it with strerror and would follow
  // any change in what that returns.
  EXPECT_EQ(failure.message, "input.txt: No such file or directory");
}

// The handle must be set only once the open has succeeded; otherwise a caller who catches the
// failure would hold a pointer to a record that is not open.
TEST_F(Files, Failed_Open_Leaves_The_Handle_Null) {
  Text_File file = nullptr;
  EXPECT_TRUE(Failure_Of([&] { Open(file, File_Mode::In_File, "input.txt"); }));
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(Is_Open(file));
}

TEST_F(Files, Unreadable_Input_And_Unwritable_Output_Give_Use_Error) {
  // File permissions do not hold root back, so the two calls run as another user, and the test is
  // skipped where none can be had.
  if (const std::optional<std::string> reason = Unprivileged_User_Not_Given()) {
    GTEST_SKIP() << *reason;
  }
  Write_File("input.txt", "line\n");
  fs::permissions("input.txt", fs::perms::none);
  EXPECT_EQ(Failure_As_Unprivileged_User(Open_Input),
            (Failure{&Use_Error, "input.txt: " + std::string(std::strerror(EACCES))}));

  Write_File("output.txt", "kept\n");
  // Others may read the file but not write it, so what is refused is the writing and not the
  // lookup.
  fs::permissions("output.txt", fs::perms::owner_read | fs::perms::others_read);
  EXPECT_EQ(Failure_As_Unprivileged_User(Create_Output),
            (Failure{&Use_Error, "output.txt: " + std::string(std::strerror(EACCES))}));
  // Create empties an existing file, so this shows that the refusal came before anything was cut
  // off.
  EXPECT_TRUE(Same_Contents("kept\n", Read_File("output.txt")));
}

TEST_F(Files, Open_Makes_A_Fresh_Record_At_The_Head_Of_The_List) {
  Write_File("input.txt", "line\n");
  Text_File file = nullptr;
  EXPECT_FALSE(Is_Open(file));
  Open(file, File_Mode::In_File, "input.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(Is_Open(file));
  EXPECT_EQ(Open_Files, file);
  // The record keeps the absolute name although a relative one was passed, while failure messages
  // show the name as passed.
  EXPECT_EQ(std::string(file->name), (directory.Path() / "input.txt").string());
  EXPECT_EQ(file->mode, File_Mode::In_File);
  EXPECT_TRUE(file->is_regular_file);
  EXPECT_FALSE(file->is_system_file);
  // The three positions count from 1. A new record therefore stands at 1, 1, 1, the state by which
  // Close later recognises an output file with nothing written.
  EXPECT_EQ(file->page_number, 1);
  EXPECT_EQ(file->line_number, 1);
  EXPECT_EQ(file->column_number, 1);
  EXPECT_EQ(file->line_length, 0);
  EXPECT_EQ(file->page_length, 0);
  Close(file);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(Is_Open(file));
  EXPECT_EQ(Open_Files, nullptr);
}

TEST_F(Files, Full_Name_Does_Not_Follow_A_Link) {
  Write_File("target.txt", "line\n");
  fs::create_symlink("target.txt", "input.txt");
  Text_File file = nullptr;
  Open(file, File_Mode::In_File, "input.txt");
  // The link's own path is kept, not that of target.txt, so the name has been made absolute
  // without resolving links.
  EXPECT_EQ(std::string(file->name), (directory.Path() / "input.txt").string());
  Close(file);
}

TEST_F(Files, Fifo_Is_Not_A_Regular_File) {
  const Opened_Input input(Input_Kind::Pipe, "");
  // A page mark after a line end is taken from a regular file but kept as text from a pipe, so the
  // record has to tell the two apart.
  EXPECT_FALSE(input.File()->is_regular_file);
}

TEST_F(Files, Create_Empties_An_Existing_File) {
  Write_File("output.txt", "old content\n");
  Text_File file = nullptr;
  Create(file, File_Mode::Out_File, "output.txt");
  // Measured before the close, because Close adds a line end to an untouched output file and the
  // size would then be 1.
  EXPECT_EQ(fs::file_size("output.txt"), 0u);
  EXPECT_EQ(file->mode, File_Mode::Out_File);
  Close(file);
}

TEST_F(Files, Close_Completes_An_Output_File_With_Nothing_Written_By_One_Line_End) {
  Text_File file = nullptr;
  Create(file, File_Mode::Out_File, "output.txt");
  Close(file);
  EXPECT_TRUE(Same_Contents("\n", Read_File("output.txt")));
}

TEST_F(Files, Close_Adds_Nothing_After_A_Complete_Line) {
  Text_File file = nullptr;
  Create(file, File_Mode::Out_File, "output.txt");
  // An empty line is written as a bare line end. The contents then equal those of an untouched
  // file after its close, but here the byte comes from the put, and a second one would mean that
  // Close had added its own.
  test_support::Put_Text_Line(file, "");
  Close(file);
  EXPECT_TRUE(Same_Contents("\n", Read_File("output.txt")));
}

// What Close writes before the stream closes, by the state of the record.
struct Terminate_Case {
  const char* name;
  File_Mode mode;
  text_files::Count page_number;
  text_files::Count line_number;
  text_files::Count column_number;
  std::vector<std::string> writes;
};

void PrintTo(const Terminate_Case& terminate_case, std::ostream* out) {
  *out << terminate_case.name;
}

const Terminate_Case Terminate_Cases[] = {
    {"Nothing_Written", File_Mode::Out_File, 1, 1, 1, {"\n"}},
    {"Line_Complete", File_Mode::Out_File, 1, 2, 1, {}},
    {"Inside_A_Line", File_Mode::Out_File, 1, 2, 5, {"\n"}},
    {"On_A_Later_Page", File_Mode::Out_File, 2, 1, 1, {}},
    {"Appending_With_Nothing_Written", File_Mode::Append_File, 1, 1, 1, {}},
    {"Reading", File_Mode::In_File, 1, 1, 1, {}},
    {"Reading_Inside_A_Line", File_Mode::In_File, 1, 1, 5, {}},
};

class Terminate_Line : public testing::TestWithParam<Terminate_Case> {};

TEST_P(Terminate_Line, Writes_At_Most_One_Line_End_And_Closes_The_Stream) {
  Stream_Log log;
  const Terminate_Case& terminate_case = GetParam();
  // The stream is open for both directions, so one kind of stream serves all modes, and a line end
  // wrongly written in a reading case would reach the log.
  Text_File file = Record_Around(Recording_Stream(log, "r+"), terminate_case.mode);
  // The positions are set by hand and no text is written, so the log holds nothing but what Close
  // itself writes.
  file->page_number = terminate_case.page_number;
  file->line_number = terminate_case.line_number;
  file->column_number = terminate_case.column_number;
  Close(file);
  EXPECT_TRUE(Same_Entries(terminate_case.writes, log.writes));
  EXPECT_EQ(log.closes, 1);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Open_Files, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Terminate_Line, testing::ValuesIn(Terminate_Cases),
                         testing::PrintToStringParamName());

TEST_F(Files, Failing_Stream_Close_Gives_Device_Error_And_Still_Releases_The_Record) {
  // The buffered line can only go out at the close, and /dev/full takes
  // nothing.
  Text_File file = nullptr;
  Create(file, File_Mode::Out_File, "/dev/full");
  test_support::Put_Text_Line(file, "lost");
  // The put has already succeeded into the buffer, so the close is the first place where the lost
  // bytes can be reported.
  EXPECT_EQ(Failure_Of([&] { Close(file); }), (Failure{&Device_Error, std::strerror(ENOSPC)}));
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Open_Files, nullptr);
}

TEST_F(Files, Failing_Stream_Close_Gives_The_Text_Of_Its_Error) {
  Stream_Log log;
  log.close_fails = true;
  Text_File file = Record_Around(Recording_Stream(log, "r"), File_Mode::In_File);
  EXPECT_EQ(Failure_Of([&] { Close(file); }), (Failure{&Device_Error, std::strerror(EIO)}));
  // After fclose the stream may not be used again, even if it reported an error. The record
  // therefore has to go as well, and the count below shows that the close was not tried twice.
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Open_Files, nullptr);
  EXPECT_EQ(log.closes, 1);
}

TEST_F(Files, Failing_Line_End_At_Close_Leaves_The_File_Open_And_Listed) {
  Stream_Log log;
  // The first write fails, which is the line end that Close adds to an untouched output file.
  log.failing_write = 0;
  Text_File file = Record_Around(Recording_Stream(log, "w"), File_Mode::Out_File);
  const Text_File record = file;
  EXPECT_THAT(Failure_Of([&] { Close(file); }), Failed_With(Device_Error, Source_Position));
  // Here the failure comes before the stream is closed, unlike in the two tests above. The stream
  // is still usable, so the handle and the list keep the record and the caller can try again.
  EXPECT_EQ(file, record);
  EXPECT_EQ(Open_Files, record);
  EXPECT_EQ(log.closes, 0);
  // Once the stream takes bytes again, the close completes the file.
  log.failing_write = std::string::npos;
  std::clearerr(file->stream);
  Close(file);
  // The log holds attempts: the first line end is the one that failed, the second the one that the
  // repeated close wrote.
  EXPECT_TRUE(Same_Entries({"\n", "\n"}, log.writes));
  EXPECT_EQ(log.closes, 1);
}

}  // namespace
}  // namespace text_files_test
