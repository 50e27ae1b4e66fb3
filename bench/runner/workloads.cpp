/*
 * Lists the workloads and generates their input files. Make_Input seeds a Random from the
 * workload, lets the shape choose the line lengths, and passes them to an Input_Writer, which
 * fills each line with random characters and counts bytes and lines as it goes. The caller gets
 * those counts back, as short lines can overrun the requested size. Finish must come last, because
 * bytes wait in a buffer until it is full or Finish empties it.
 */
#include "workloads.h"

#include <cstdio>
#include <stdexcept>

#include "units.h"

namespace bench {

namespace {

constexpr std::uint64_t Longest_Short_Line = 120;
constexpr std::uint64_t Page_Line_Length = 4 * KiB;
// linecopy writes a longer line in two requests.
constexpr std::uint64_t Joined_Part = 512;

// xorshift64*: cheap, and the same seed gives the same input everywhere.
class Random {
 public:
  // The seed must not be zero: shifts and exclusive ors would keep the state at zero for good.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }

 private:
  std::uint64_t state_;
};

class Input_Writer {
 public:
  explicit Input_Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
  }
  ~Input_Writer() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Input_Writer(const Input_Writer&) = delete;
  Input_Writer& operator=(const Input_Writer&) = delete;

  // Printable characters only, so that no byte is a line end or a page mark.
  void Put_Line(std::uint64_t length, Random& random) {
    for (std::uint64_t left = length; left > 0;) {
      std::uint64_t bits = random.Next();
      for (int byte = 0; byte < 8 && left > 0; ++byte, --left, bits >>= 8) {
        // Maps a byte onto the 95 characters from space (32) to tilde (126): 255 % 95 = 65 gives
        // 97, an 'a'.
        Put(static_cast<char>(' ' + (bits & 0xff) % 95));
      }
    }
    Put('\n');
    ++made_.lines;
    // The length excludes the line end: 512 is not counted, 513 is.
    if (length > Joined_Part) ++made_.long_lines;
  }

  Made_Input Finish() {
    Flush();
    if (std::fclose(file_) != 0) throw std::runtime_error("cannot write an input");
    file_ = nullptr;
    return made_;
  }
  std::uint64_t Bytes() const { return made_.bytes; }

 private:
  void Put(char byte) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = byte;
    ++made_.bytes;
  }
  void Flush() {
    // The buffer is written as one item, so a partial write returns 0. An empty buffer is skipped
    // because fwrite would return 0 for it too.
    if (used_ != 0 && std::fwrite(buffer_, used_, 1, file_) != 1) {
      throw std::runtime_error("cannot write an input");
    }
    used_ = 0;
  }

  std::FILE* file_;
  char buffer_[1 << 16];
  std::size_t used_ = 0;
  Made_Input made_;
};

}  // namespace

Made_Input Make_Input(const Workload& workload, const std::string& path) {
  Input_Writer writer(path);
  Random random(0x9E3779B97F4A7C15ULL ^ workload.size ^ static_cast<std::uint64_t>(workload.shape));
  switch (workload.shape) {
    case Shape::Short_Lines:
      // Stops at the first line that reaches the size, so the file may exceed it by up to 120
      // bytes.
      while (writer.Bytes() < workload.size) {
        writer.Put_Line(random.Next() % (Longest_Short_Line + 1), random);
      }
      break;
    case Shape::Page_Lines:
      while (writer.Bytes() < workload.size) writer.Put_Line(Page_Line_Length - 1, random);
      break;
    case Shape::One_Line:
      // The size must be at least 1, or the subtraction wraps round to a huge length.
      writer.Put_Line(workload.size - 1, random);
      break;
    case Shape::Two_Lines:
      // Size 24 gives two lines of 11 characters and a line end each. The second takes what the
      // first leaves, so an odd size is met exactly; the size must be at least 2.
      writer.Put_Line(workload.size / 2 - 1, random);
      writer.Put_Line(workload.size - workload.size / 2 - 1, random);
      break;
  }
  return writer.Finish();
}

std::vector<Workload> Workloads(bool smoke) {
  // Print_Memory_Targets judges the largest One_Line and Short_Lines results and skips a sink that
  // lacks either, so both sets hold both shapes.
  if (smoke) {
    return {
        {"start-up", Shape::Two_Lines, 24, 20},
        {"short lines", Shape::Short_Lines, 256 * KiB, 2},
        {"4 KiB lines", Shape::Page_Lines, 1 * MiB, 2},
        {"one line", Shape::One_Line, 256 * KiB, 2},
        {"one line", Shape::One_Line, 1 * MiB, 2},
        {"one line", Shape::One_Line, 2 * MiB, 2},
        {"short lines", Shape::Short_Lines, 1 * MiB, 1},
    };
  }
  // The times are only shown, so a few rounds give their spread; start-up
  // lasts a few hundred microseconds and needs more rounds. The largest
  // inputs are there for the peaks of memory, which one round shows.
  return {
      {"start-up", Shape::Two_Lines, 24, 201},
      {"short lines", Shape::Short_Lines, 64 * MiB, 5},
      {"4 KiB lines", Shape::Page_Lines, 256 * MiB, 5},
      {"one line", Shape::One_Line, 16 * MiB, 5},
      {"one line", Shape::One_Line, 64 * MiB, 5},
      {"one line", Shape::One_Line, 256 * MiB, 5},
      {"short lines", Shape::Short_Lines, 1 * GiB, 1},
  };
}

std::vector<Workload> Counted_Workloads(bool smoke) {
  if (smoke) {
    return {
        {"start-up", Shape::Two_Lines, 24, 1},
        {"short lines", Shape::Short_Lines, 256 * KiB, 1},
        {"4 KiB lines", Shape::Page_Lines, 1 * MiB, 1},
        {"one line", Shape::One_Line, 2 * MiB, 1},
    };
  }
  return {
      {"start-up", Shape::Two_Lines, 24, 1},
      {"short lines", Shape::Short_Lines, 4 * MiB, 1},
      {"4 KiB lines", Shape::Page_Lines, 8 * MiB, 1},
      {"one line", Shape::One_Line, 8 * MiB, 1},
  };
}

}  // namespace bench
