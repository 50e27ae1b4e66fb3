// What the text-file tests share: catching failures, inputs opened from a
// file or a fed FIFO, and streams that record every request made of them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failures/failure.h"
#include "fifo_feeder.h"
#include "files.h"
#include "pattern.h"
#include "same_bytes.h"
#include "scratch_directory.h"
#include "text_files/text_file.h"

namespace text_files {

// A record's mode by its name, where a comparison shows it.
void PrintTo(File_Mode mode, std::ostream* out);

}  // namespace text_files

namespace text_files_test {

// A failure as the tests compare it: its kind and its message.
struct Failure {
  const failures::Exception_Data* kind;
  std::string message;

  bool operator==(const Failure&) const = default;
};

void PrintTo(const Failure& failure, std::ostream* out);

// Matches a failure that happened, of kind, with a message that matches.
inline auto Failed_With(const failures::Exception_Data& kind,
                        const testing::Matcher<const std::string&>& message = testing::_) {
  return testing::Optional(testing::AllOf(testing::Field("kind", &Failure::kind, &kind),
                                          testing::Field("message", &Failure::message, message)));
}

// The message of a failure found by a check without a system text: the
// source location of the check.
inline const auto Source_Position = testing::MatchesRegex("[a-z_]+\\.cpp:[0-9]+");

// The failure that action raised, or nothing when it returned.
template <class Action>
std::optional<Failure> Failure_Of(Action&& action) {
  try {
    action();
  } catch (const failures::Exception_Occurrence& occurrence) {
    return Failure{occurrence.Id, std::string(occurrence.Msg.View())};
  }
  return std::nullopt;
}

// Runs action in a child process that has dropped to an unprivileged user
// (when it runs as root; otherwise as it is), and returns the failure
// that action raised there. A child that cannot drop its privileges fails
// the test: permission cases must never pass by running as root.
std::optional<Failure> Failure_As_Unprivileged_User(const std::function<void()>& action);
// Why root cannot drop to an unprivileged user here, if it cannot: a
// container may withhold the capability to change users, or map no such
// user. A child tries it, so that a permission case skips with the
// machine's answer.
std::optional<std::string> Unprivileged_User_Not_Given();

using test_support::Pattern;
using test_support::Read_File;
using test_support::Same_Bytes;
using test_support::Same_Contents;
using test_support::Same_Entries;
using test_support::Scratch_Directory;
using test_support::Write_File;

// The layer's relative names land in a scratch directory that is the
// current one.
inline constexpr Scratch_Directory::Use As_Current_Directory =
    Scratch_Directory::Use::As_Current_Directory;

// A whole line read with the layer's whole-line read.
std::string Whole_Line(text_files::Text_File file);
// Puts bytes into line in two steps, as a whole-line read grows a line's
// capacity between writes into it.
void Fill_Line(text_files::Line& line, std::string_view bytes);

enum class Input_Kind { Regular_File, Pipe };

void PrintTo(Input_Kind kind, std::ostream* out);

// input.txt, holding bytes, opened with Open in a fresh current directory:
// a regular file, or a FIFO that a writer feeds. Closed at the end.
class Opened_Input {
 public:
  Opened_Input(Input_Kind kind, std::string bytes);
  ~Opened_Input();
  Opened_Input(const Opened_Input&) = delete;
  Opened_Input& operator=(const Opened_Input&) = delete;

  text_files::Text_File File() const { return file_; }
  // The stream's position, pushed-back bytes counted; regular files only.
  long Position() const;

 private:
  Scratch_Directory directory_{As_Current_Directory};
  std::optional<test_support::Fifo_Feeder> fifo_;
  text_files::Text_File file_ = nullptr;
};

// Every line the whole-line read returns, and the failure that ended them.
struct Lines_Read {
  std::vector<std::string> lines;
  std::optional<Failure> end;
};

Lines_Read Read_Every_Line(text_files::Text_File file, std::size_t at_most = 100);
// The same, each line read into one line buffer, replacing the last; also
// checks that the terminator stands behind each line there.
Lines_Read Read_Every_Line_Into_One(text_files::Text_File file, std::size_t at_most = 100);

// What a recording stream saw, and how it is told to fail.
struct Stream_Log {
  std::string readable;                                // what reads deliver
  std::size_t read_failure_after = std::string::npos;  // reads fail once this much was read
  std::vector<std::string> writes;                     // one entry per write request
  std::size_t failing_write = std::string::npos;       // the index of the request that fails
  int write_error = 28;                                // ENOSPC
  bool close_fails = false;
  std::vector<std::string>* close_order = nullptr;  // gets name on close
  std::string name;
  int closes = 0;
};

// An unbuffered stream on log, so that each write request of the layer
// reaches log as one entry.
std::FILE* Recording_Stream(Stream_Log& log, const char* mode);

// An open record of the layer's own making, in Open_Files, whose stream is
// stream and whose mode is mode; closed by Close like any other.
text_files::Text_File Record_Around(std::FILE* stream, text_files::File_Mode mode);

// Closes every record left in Open_Files, so that one test's leftovers do
// not reach the next.
void Close_Leftovers();

}  // namespace text_files_test
