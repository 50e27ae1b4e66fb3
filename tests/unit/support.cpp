#include "support.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "failures/kinds.h"
#include "text_files/internal.h"

namespace text_files {

void PrintTo(File_Mode mode, std::ostream* out) {
  switch (mode) {
    case File_Mode::In_File:
      *out << "In_File";
      return;
    case File_Mode::Inout_File:
      *out << "Inout_File";
      return;
    case File_Mode::Out_File:
      *out << "Out_File";
      return;
    case File_Mode::Append_File:
      *out << "Append_File";
      return;
  }
  *out << "File_Mode " << static_cast<int>(mode);
}

}  // namespace text_files

namespace text_files_test {

namespace {

// Must directly follow the failed call, since it reads errno. Failure_Of does not catch a
// system_error, so broken test setup is not taken for a failure of the layer.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

ssize_t Read_From_Log(void* cookie, char* buffer, std::size_t size) {
  auto& log = *static_cast<Stream_Log*>(cookie);
  if (log.read_failure_after == 0) {
    errno = EIO;
    return -1;
  }
  // With 8 readable bytes, a limit of 5 and requests of 3, the reads give 3, then 2, then EIO. If
  // the readable bytes run out first, the answer is 0, which the stream takes as end of file.
  const std::size_t taken = std::min({size, log.readable.size(), log.read_failure_after});
  log.readable.copy(buffer, taken);
  log.readable.erase(0, taken);
  // The value npos stands for no limit and must not be counted down.
  if (log.read_failure_after != std::string::npos) log.read_failure_after -= taken;
  return static_cast<ssize_t>(taken);
}

// A request that fails delivers nothing: glibc mishandles a negative
// answer from a write callback.
ssize_t Write_To_Log(void* cookie, const char* bytes, std::size_t size) {
  auto& log = *static_cast<Stream_Log*>(cookie);
  // Compared before the entry is added, so the size is the index of this request. No log reaches
  // npos entries, so that value turns failing off.
  const bool fails = log.writes.size() == log.failing_write;
  log.writes.emplace_back(bytes, size);
  if (fails) {
    errno = log.write_error;
    return 0;
  }
  return static_cast<ssize_t>(size);
}

// Root becomes nobody, permanently: its groups, then its group, then its user.
// Any other user already is unprivileged.
bool Dropped_To_Unprivileged_User() {
  constexpr uid_t Unprivileged = 65534;
  return geteuid() != 0 ||
         (setgroups(0, nullptr) == 0 && setresgid(Unprivileged, Unprivileged, Unprivileged) == 0 &&
          setresuid(Unprivileged, Unprivileged, Unprivileged) == 0);
}

int Close_Log(void* cookie) {
  auto& log = *static_cast<Stream_Log*>(cookie);
  // Count and order are noted before a failure is given, so a failing close shows in the log too.
  ++log.closes;
  if (log.close_order != nullptr) log.close_order->push_back(log.name);
  if (log.close_fails) {
    errno = EIO;
    return -1;
  }
  return 0;
}

// What work, run in a child process, reports; a child that exits without
// reporting fails the test.
std::string Answer_Of_Child(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) Fail("pipe");
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    close(channel[0]);
    const std::string answer = '.' + work();
    (void)!write(channel[1], answer.data(), answer.size());
    _exit(0);
  }
  close(channel[1]);
  std::string answer;
  char block[512];
  for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;) answer.append(block, got);
  close(channel[0]);
  waitpid(child, nullptr, 0);
  if (answer.empty()) Fail("the child process did not answer");
  return answer.substr(1);
}

}  // namespace

void PrintTo(const Failure& failure, std::ostream* out) {
  *out << (failure.kind == nullptr ? "(no kind)" : failure.kind->Full_Name) << " : \""
       << failure.message << '"';
}

std::optional<std::string> Unprivileged_User_Not_Given() {
  const std::string error = Answer_Of_Child(
      [] { return Dropped_To_Unprivileged_User() ? std::string() : std::strerror(errno); });
  if (error.empty()) return std::nullopt;
  return "the machine does not let root become an unprivileged user: " + error;
}

std::optional<Failure> Failure_As_Unprivileged_User(const std::function<void()>& action) {
  const std::string answer = Answer_Of_Child([&action] {
    if (!Dropped_To_Unprivileged_User()) {
      return "!cannot drop privileges: " + std::string(std::strerror(errno));
    }
    const std::optional<Failure> failure = Failure_Of(action);
    if (!failure) return std::string();
    return std::string(failure->kind->Full_Name) + '\n' + failure->message;
  });
  if (answer.starts_with('!')) {
    ADD_FAILURE() << answer.substr(1);
    return std::nullopt;
  }
  if (answer.empty()) return std::nullopt;
  using namespace failures;
  using namespace failures::io_failures;
  const std::string kind = answer.substr(0, answer.find('\n'));
  for (const Exception_Data* known :
       {&Status_Error, &Mode_Error, &Name_Error, &Use_Error, &Device_Error, &End_Error,
        &Storage_Error, &Constraint_Error, &Program_Error}) {
    if (kind == known->Full_Name) return Failure{known, answer.substr(kind.size() + 1)};
  }
  return Failure{nullptr, answer};
}

std::string Whole_Line(text_files::Text_File file) {
  // A buffer of its own for each line, unlike the copy's one buffer for all.
  text_files::Line line;
  text_files::Get_Line(file, line);
  return std::string(line.View());
}

// Five bytes go in as 2 and then 3. Ensure_Capacity is given the whole length wanted, not the
// extra, and End is asked again for the second part because the first has moved it.
void Fill_Line(text_files::Line& line, std::string_view bytes) {
  line.Empty_For_Next_Line();
  const std::size_t first = bytes.size() / 2;
  line.Ensure_Capacity(first);
  std::memcpy(line.End(), bytes.data(), first);
  line.Append_Written(first);
  line.Ensure_Capacity(bytes.size());
  std::memcpy(line.End(), bytes.data() + first, bytes.size() - first);
  line.Append_Written(bytes.size() - first);
}

void PrintTo(Input_Kind kind, std::ostream* out) {
  *out << (kind == Input_Kind::Pipe ? "pipe" : "regular file");
}

Opened_Input::Opened_Input(Input_Kind kind, std::string bytes) {
  if (kind == Input_Kind::Regular_File) {
    Write_File("input.txt", bytes);
  } else {
    // The FIFO must exist before the feeder uses it, and the feeder must be there before Open,
    // since opening a FIFO for reading normally waits for a writer.
    test_support::Make_Fifo("input.txt");
    fifo_.emplace("input.txt", std::move(bytes));
  }
  text_files::Open(file_, text_files::File_Mode::In_File, "input.txt");
}

Opened_Input::~Opened_Input() {
  // Closing the reading end first lets a writer still blocked on a full
  // FIFO return.
  if (file_ != nullptr) text_files::Close(file_);
}

// A pipe has no position, and ftell would answer -1 for it.
long Opened_Input::Position() const {
  return std::ftell(file_->stream);
}

Lines_Read Read_Every_Line(text_files::Text_File file, std::size_t at_most) {
  Lines_Read read;
  while (read.lines.size() < at_most) {
    // When the read raises, nothing is pushed, so lines holds complete reads only. The limit keeps
    // a read that never reaches an end from looping forever; if it is hit, end stays empty.
    read.end = Failure_Of([&] { read.lines.push_back(Whole_Line(file)); });
    if (read.end) break;
  }
  return read;
}

Lines_Read Read_Every_Line_Into_One(text_files::Text_File file, std::size_t at_most) {
  Lines_Read read;
  text_files::Line line;
  while (read.lines.size() < at_most) {
    read.end = Failure_Of([&] { text_files::Get_Line(file, line); });
    if (read.end) break;
    read.lines.emplace_back(line.View());
    EXPECT_TRUE(Same_Bytes(read.lines.back() + text_files::Line_Terminator, line.Terminated()));
  }
  return read;
}

std::FILE* Recording_Stream(Stream_Log& log, const char* mode) {
  // The seek callback stays null, so the stream cannot be repositioned.
  cookie_io_functions_t functions{};
  functions.read = Read_From_Log;
  functions.write = Write_To_Log;
  functions.close = Close_Log;
  std::FILE* stream = fopencookie(&log, mode, functions);
  if (stream == nullptr) Fail("fopencookie");
  // Must come before any reading or writing on the stream.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

text_files::Text_File Record_Around(std::FILE* stream, text_files::File_Mode mode) {
  // The layer makes the record itself, for a scratch file opened in the
  // direction of mode; the recording stream then replaces the file's.
  char path[] = "/tmp/linecopy-record-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) Fail("mkstemp");
  // Only the unique name and the existing file are wanted; the layer opens the file itself.
  close(descriptor);
  text_files::Text_File file = nullptr;
  // Append_File also goes through Create here, and the mode is put right afterwards.
  if (mode == text_files::File_Mode::In_File) {
    text_files::Open(file, text_files::File_Mode::In_File, path);
  } else {
    text_files::Create(file, text_files::File_Mode::Out_File, path);
  }
  std::remove(path);
  // Closes only the real stream. Calling Close would release the record that is about to be
  // reused.
  std::fclose(file->stream);
  file->stream = stream;
  file->mode = mode;
  file->is_regular_file = false;  // a recording stream is no disk file
  file->identity.reset();         // nor is it any file of the system
  return file;
}

void Close_Leftovers() {
  for (text_files::Text_File file = text_files::Open_Files; file != nullptr;) {
    // Taken first, since Close releases the record.
    text_files::Text_File next = file->next;
    try {
      text_files::Close(file);
    } catch (const failures::Exception_Occurrence&) {
      // What is being cleared away may fail to close; it is out of the list
      // or stays there, and either way the next test starts afresh below.
    }
    file = next;
  }
  // Drops records that would not close, so the next test starts with an empty list.
  text_files::Open_Files = nullptr;
}

}  // namespace text_files_test
