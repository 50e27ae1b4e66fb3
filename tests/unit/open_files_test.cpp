// The list of open files: its order, the standard handles in it, and the
// closing of everything still open at the program's end.
#include <stdio_ext.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <list>

#include "failures/kinds.h"
#include "support.h"

namespace text_files_test {
namespace {

using failures::io_failures::Device_Error;
using text_files::Close_All_Open_Files;
using text_files::File_Mode;
using text_files::Open_Files;
using text_files::Text_File;

// Collects the names from the newest record on. Along the way before trails one step behind, so
// each prev link is checked against the record just left, and the head must have a null prev.
std::vector<std::string> Names_In_Open_Files() {
  std::vector<std::string> names;
  Text_File before = nullptr;
  for (Text_File file = Open_Files; file != nullptr; file = file->next) {
    EXPECT_EQ(file->prev, before) << "broken link before " << file->name;
    names.emplace_back(file->name);
    before = file;
  }
  return names;
}

class Open_Files_List : public testing::Test {
 protected:
  // Initialize_Standard_Files links three handles into the global list, and a test may end with
  // them still there.
  void TearDown() override { Close_Leftovers(); }
};

TEST_F(Open_Files_List, Runs_From_The_Newest_To_The_Standard_Handles) {
  const Scratch_Directory directory{As_Current_Directory};
  text_files::Initialize_Standard_Files();
  Write_File("input.txt", "line\n");
  Text_File input = nullptr;
  Text_File output = nullptr;
  text_files::Open(input, File_Mode::In_File, "input.txt");
  text_files::Create(output, File_Mode::Out_File, "output.txt");
  for (const Text_File file : {input, output}) {
    EXPECT_EQ(__fsetlocking(file->stream, FSETLOCKING_QUERY), FSETLOCKING_BYCALLER) << file->name;
  }
  EXPECT_EQ(Names_In_Open_Files(),
            (std::vector<std::string>{(directory.Path() / "output.txt").string(),
                                      (directory.Path() / "input.txt").string(), "*stderr",
                                      "*stdout", "*stdin"}));

  // Closing from the middle keeps the list whole.
  text_files::Close(input);
  EXPECT_EQ(Names_In_Open_Files(),
            (std::vector<std::string>{(directory.Path() / "output.txt").string(), "*stderr",
                                      "*stdout", "*stdin"}));

  Close_All_Open_Files();
  EXPECT_EQ(Open_Files, nullptr);
  EXPECT_TRUE(Same_Contents("\n", Read_File("output.txt")));
}

TEST_F(Open_Files_List, Standard_Handles_Are_Set_Up_As_System_Files) {
  text_files::Initialize_Standard_Files();
  struct Expected_Handle {
    Text_File file;
    std::FILE* stream;
    const char* name;
    File_Mode mode;
  };
  for (const Expected_Handle& expected :
       {Expected_Handle{text_files::Standard_Input, stdin, "*stdin", File_Mode::In_File},
        Expected_Handle{text_files::Standard_Output, stdout, "*stdout", File_Mode::Out_File},
        Expected_Handle{text_files::Standard_Error, stderr, "*stderr", File_Mode::Out_File}}) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(expected.file->stream, expected.stream);
    EXPECT_STREQ(expected.file->name, expected.name);
    EXPECT_EQ(expected.file->mode, expected.mode);
    EXPECT_TRUE(expected.file->is_system_file);
    // With one thread, no call on the stream takes the stream library's lock.
    EXPECT_EQ(__fsetlocking(expected.stream, FSETLOCKING_QUERY), FSETLOCKING_BYCALLER);
  }
  // Each line must reach standard output at once; the stream library keeps
  // a one-byte buffer for an unbuffered stream.
  EXPECT_EQ(__fbufsize(stdout), 1u);
  EXPECT_EQ(__fbufsize(stderr), 1u);
  EXPECT_EQ(text_files::Current_Input, text_files::Standard_Input);
  EXPECT_EQ(text_files::Current_Output, text_files::Standard_Output);
  EXPECT_EQ(text_files::Current_Error, text_files::Standard_Error);
}

// The program-end closing over records whose streams log what is done to
// them.
class Closing_At_The_End : public Open_Files_List {
 protected:
  // Gives the record a log of its own, all of them sharing one close_order. Records go in at the
  // head of Open_Files, so calls run from the oldest to the newest. The name lives in the log
  // only; the record keeps the name of its scratch file.
  Text_File Add(const char* name, File_Mode mode) {
    Stream_Log& log = logs.emplace_back();
    log.name = name;
    log.close_order = &close_order;
    return Record_Around(Recording_Stream(log, "r+"), mode);
  }

  // TearDown closes leftover records before these members are destroyed, so the close callback
  // still finds its log and close_order.
  std::list<Stream_Log> logs;  // stays in place while records refer to it
  std::vector<std::string> close_order;
};

TEST_F(Closing_At_The_End, Closes_The_Newest_First_And_Completes_Output_Files) {
  Add("oldest", File_Mode::In_File);
  Add("middle", File_Mode::Out_File);
  Add("newest", File_Mode::Out_File);
  Close_All_Open_Files();
  EXPECT_EQ(close_order, (std::vector<std::string>{"newest", "middle", "oldest"}));
  EXPECT_EQ(Open_Files, nullptr);
  for (const Stream_Log& log : logs) {
    SCOPED_TRACE(log.name);
    const std::vector<std::string> terminated{"\n"};
    EXPECT_TRUE(
        Same_Entries(log.name == "oldest" ? std::vector<std::string>{} : terminated, log.writes));
  }
}

TEST_F(Closing_At_The_End, Stops_At_A_Failing_Close_And_Leaves_The_Rest_Listed) {
  const Text_File oldest = Add("oldest", File_Mode::In_File);
  Add("failing", File_Mode::Out_File);
  Add("newest", File_Mode::Out_File);
  // The second log added belongs to the record called failing.
  std::next(logs.begin())->close_fails = true;
  // Closing runs newest, then failing, whose close answers EIO, and the failure ends the walk
  // there. The failing record is released all the same, so the head of the list moves on to
  // oldest, which was never tried.
  EXPECT_EQ(Failure_Of(Close_All_Open_Files), (Failure{&Device_Error, std::strerror(EIO)}));
  // The close callback notes the name before it fails, so failing is listed here too.
  EXPECT_EQ(close_order, (std::vector<std::string>{"newest", "failing"}));
  EXPECT_EQ(Open_Files, oldest);
  EXPECT_EQ(oldest->next, nullptr);
}

TEST_F(Closing_At_The_End, Unlinks_Standard_Handles_Without_Writing_Or_Closing) {
  text_files::Initialize_Standard_Files();
  // The standard streams are swapped for logged ones, so that anything
  // written to them or any close of them shows.
  Stream_Log output_log;
  Stream_Log error_log;
  // Kept in variables of their own, because the program-end closing must leave these streams open
  // and the test has to close them itself.
  std::FILE* output_stream = Recording_Stream(output_log, "w");
  std::FILE* error_stream = Recording_Stream(error_log, "w");
  text_files::Standard_Output->stream = output_stream;
  text_files::Standard_Error->stream = error_stream;
  Close_All_Open_Files();
  EXPECT_EQ(Open_Files, nullptr);
  // Standard_Output is an output record with nothing written, which would earn an ordinary file a
  // line end. The empty log shows that a system file gets none.
  EXPECT_TRUE(output_log.writes.empty());
  EXPECT_TRUE(error_log.writes.empty());
  EXPECT_EQ(output_log.closes + error_log.closes, 0);
  EXPECT_EQ(text_files::Current_Output, nullptr);
  // Standard_Output still points at its record, while Current_Output has become null. The real
  // streams go back first, so that no record is left holding a closed stream. The fclose calls
  // below also count in the logs, so they must follow the checks.
  text_files::Standard_Output->stream = stdout;
  text_files::Standard_Error->stream = stderr;
  std::fclose(output_stream);
  std::fclose(error_stream);
}

}  // namespace
}  // namespace text_files_test
