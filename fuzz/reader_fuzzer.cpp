// Feeds random bytes to the line reader, from a regular file and through a
// pipe, and checks everything it returns against the model in line_model.h:
// the whole-line read alone, the whole-line read with the end-of-input test
// called before each line, and bounded reads into buffers of many sizes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "escaped.h"
#include "failures/kinds.h"
#include "fifo_feeder.h"
#include "line_model.h"
#include "text_files/text_file.h"

namespace {

using failures::Exception_Occurrence;
using failures::io_failures::End_Error;
using test_support::Escaped;
using text_files::Text_File;

enum class Source { Regular_File, Pipe };

const char* Name_Of(Source source) {
  return source == Source::Regular_File ? "regular file" : "pipe";
}

[[noreturn]] void Mismatch(Source source, std::string_view pass, std::size_t call,
                           std::string_view what, std::string_view expected = {},
                           std::string_view got = {}) {
  std::fprintf(stderr, "reader differs from the model (%s, %.*s, call %zu): %.*s\n",
               Name_Of(source), static_cast<int>(pass.size()), pass.data(), call,
               static_cast<int>(what.size()), what.data());
  if (!expected.empty() || !got.empty()) {
    std::fprintf(stderr, "  expected %zu bytes %s\n  got      %zu bytes %s\n", expected.size(),
                 Escaped(expected, 60).c_str(), got.size(), Escaped(got, 60).c_str());
  }
  std::abort();
}

void Write_All(int descriptor, std::string_view bytes) {
  if (!test_support::Write_All(descriptor, bytes)) std::abort();
}

// The regular file that each input is written to: one in memory, so that
// the disk plays no part, opened by name through /proc as any file is.
int Regular_File() {
  static const int descriptor = memfd_create("reader_fuzzer_input", MFD_CLOEXEC);
  if (descriptor < 0) std::abort();
  return descriptor;
}

// A text file open for reading whose bytes are the input, opened by name
// as the program opens its input, so that the reader sees the stream kind
// (regular file or not) that Open found.
class Open_Input {
 public:
  Open_Input(std::string_view input, Source source) {
    std::string name;
    if (source == Source::Regular_File) {
      if (ftruncate(Regular_File(), 0) != 0 || lseek(Regular_File(), 0, SEEK_SET) != 0) {
        std::abort();
      }
      Write_All(Regular_File(), input);
      name = "/proc/self/fd/" + std::to_string(Regular_File());
    } else {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
      pipe_end_ = ends[0];
      name = "/dev/fd/" + std::to_string(ends[0]);
      // What fits in the pipe's buffer is written at once; a longer input
      // needs a writer thread that keeps pace with the reader.
      if (input.size() <= static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ))) {
        Write_All(ends[1], input);
        close(ends[1]);
      } else {
        writer_ = std::thread([input, end = ends[1]] {
          Write_All(end, input);
          close(end);
        });
      }
    }
    text_files::Open(file_, text_files::File_Mode::In_File, name.c_str(), "");
  }
  Open_Input(const Open_Input&) = delete;
  Open_Input& operator=(const Open_Input&) = delete;

  ~Open_Input() {
    text_files::Close(file_);
    if (pipe_end_ >= 0) close(pipe_end_);
    if (writer_.joinable()) writer_.join();
  }

  Text_File File() const { return file_; }

 private:
  Text_File file_ = nullptr;
  int pipe_end_ = -1;
  std::thread writer_;
};

void Check_Whole_Lines(std::string_view input, Source source, bool ask_end_first) {
  const bool regular = source == Source::Regular_File;
  const std::string_view pass = ask_end_first ? "end test, then whole line" : "whole line";
  const std::vector<fuzz::Model_Line> lines = fuzz::Lines_Of(input, regular);
  const Open_Input opened(input, source);
  // As the copy reads: every line into the buffer of the one before.
  text_files::Line line;
  for (std::size_t index = 0;; ++index) {
    if (ask_end_first) {
      const std::size_t offset = index < lines.size() ? lines[index].start : input.size();
      if (text_files::End_Of_File(opened.File()) != fuzz::At_End(input, offset, regular)) {
        Mismatch(source, pass, index, "the end-of-input test answers wrong");
      }
    }
    try {
      text_files::Get_Line(opened.File(), line);
      if (index >= lines.size())
        Mismatch(source, pass, index, "a line after the last", {}, line.View());
      if (line.View() != lines[index].text) {
        Mismatch(source, pass, index, "the line differs", lines[index].text, line.View());
      }
      if (line.Terminated().back() != text_files::Line_Terminator) {
        Mismatch(source, pass, index, "no terminator behind the line");
      }
    } catch (const Exception_Occurrence& failure) {
      if (!failure.Is(End_Error)) Mismatch(source, pass, index, failure.Id->Full_Name);
      if (index != lines.size()) Mismatch(source, pass, index, "End_Error before the last line");
      return;
    }
  }
}

void Check_Bounded_Reads(std::string_view input, Source source) {
  // Around the chunk of 79 and the first capacity of 500.
  static constexpr std::size_t Rooms[] = {1, 2, 3, 78, 79, 80, 81, 158, 159, 160, 500, 7};
  const bool regular = source == Source::Regular_File;
  const Open_Input opened(input, source);
  std::vector<char> room(500);
  std::size_t offset = 0;
  for (std::size_t call = 0;; ++call) {
    const std::size_t size = Rooms[call % std::size(Rooms)];
    const fuzz::Bounded_Read expected = fuzz::Read_Bounded(input, offset, size, regular);
    try {
      const text_files::Count stored =
          text_files::Get_Line(opened.File(), std::span<char>(room.data(), size));
      const std::string_view got(room.data(), static_cast<std::size_t>(stored));
      if (expected.end_of_input) Mismatch(source, "bounded", call, "no End_Error", {}, got);
      if (got != expected.stored) {
        Mismatch(source, "bounded", call, "the bytes stored differ", expected.stored, got);
      }
    } catch (const Exception_Occurrence& failure) {
      if (!failure.Is(End_Error)) Mismatch(source, "bounded", call, failure.Id->Full_Name);
      if (!expected.end_of_input) Mismatch(source, "bounded", call, "End_Error too early");
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const Source source : {Source::Regular_File, Source::Pipe}) {
    Check_Whole_Lines(input, source, false);
    Check_Whole_Lines(input, source, true);
    Check_Bounded_Reads(input, source);
  }
  return 0;
}
