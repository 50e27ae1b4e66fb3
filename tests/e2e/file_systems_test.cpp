// Files on two file systems of their own, each fresh, so that the first file
// made on each has the same file number: a file is identified by its file
// system's device number as well as by that number, so two such files are
// never mistaken for one.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A small file system in memory, mounted on a folder of the scratch
// directory for the lifetime of the object.
class Memory_File_System {
 public:
  Memory_File_System(const Scratch_Directory& directory, std::string_view folder)
      : path_(directory.Path_Of(folder)) {
    directory.Make_Directory(folder);
    if (mount("linecopy-test", path_.c_str(), "tmpfs", 0, "size=1m") != 0) error_ = errno;
  }
  ~Memory_File_System() {
    if (error_ == 0) umount2(path_.c_str(), MNT_DETACH);
  }
  Memory_File_System(const Memory_File_System&) = delete;
  Memory_File_System& operator=(const Memory_File_System&) = delete;

  // Why it could not be mounted; 0 once it is.
  int Error() const { return error_; }

 private:
  fs::path path_;
  int error_ = 0;
};

ino_t File_Number(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) ADD_FAILURE() << path << ": " << std::strerror(errno);
  return status.st_ino;
}

// output.txt is a link to the file on the other file system; standard
// output goes to that file too, or is captured.
struct File_System_Case {
  const char* name;
  bool standard_output_in_the_file;
};

void PrintTo(const File_System_Case& file_system_case, std::ostream* out) {
  *out << file_system_case.name;
}

const File_System_Case File_System_Cases[] = {
    {"Output_On_Another_File_System_With_The_Input_File_Number", false},
    {"Standard_Output_On_Another_File_System_With_The_Input_File_Number", true},
};

class File_Systems : public testing::TestWithParam<File_System_Case> {};

TEST_P(File_Systems, Tell_Files_Apart) {
  const File_System_Case& file_system_case = GetParam();
  const Scratch_Directory directory;
  const Memory_File_System input_side(directory, "input_side");
  // Not root, or a container's root without the right to mount.
  if (input_side.Error() == EPERM) {
    GTEST_SKIP() << "the machine does not let the test mount a file system: "
                 << std::strerror(EPERM);
  }
  const Memory_File_System other_side(directory, "other_side");
  ASSERT_EQ(input_side.Error(), 0) << std::strerror(input_side.Error());
  ASSERT_EQ(other_side.Error(), 0) << std::strerror(other_side.Error());

  const std::string lines = "first\nsecond\n";
  directory.Write_File("input_side/input.txt", lines);
  directory.Write_File("other_side/target.txt", "");
  ASSERT_EQ(File_Number(directory.Path_Of("input_side/input.txt")),
            File_Number(directory.Path_Of("other_side/target.txt")))
      << "the case needs two files of one file number";
  directory.Make_Symlink("input_side/output.txt", directory.Path_Of("other_side/target.txt"));
  Run_Options options;
  options.working_directory = directory.Path_Of("input_side");
  if (file_system_case.standard_output_in_the_file) {
    options.standard_output = Standard_Output::Onto_Output;
  }

  const Run_Result result = e2e::Run(directory, options);
  SCOPED_TRACE(testing::PrintToString(result));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(Same_Bytes("", result.standard_error));
  EXPECT_TRUE(Same_Bytes(file_system_case.standard_output_in_the_file ? "" : With_Line_Ends(lines),
                         result.standard_output));
  EXPECT_TRUE(Same_Contents(With_Line_Ends(lines), directory.Read_File("other_side/target.txt")));
  EXPECT_TRUE(Same_Contents(lines, directory.Read_File("input_side/input.txt")));
}

INSTANTIATE_TEST_SUITE_P(Cases, File_Systems, testing::ValuesIn(File_System_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace e2e
