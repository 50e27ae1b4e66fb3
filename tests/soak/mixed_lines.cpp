// Writes an input of mixed lines for the soak run, and on standard output
// what linecopy must make of it, so that the two can be compared by
// checksum without keeping either in memory.
//
//   mixed_lines INPUT_PATH BYTES
//
// The same arguments always give the same bytes. Lines are mostly short,
// often around the reader's edges (the chunk of 79, the first capacity of
// 500, the joined write of 512, the doubled capacities), now and then long
// up to a MiB; their bytes are any but LF, with CR, NUL, FF and the bytes
// above 127 among them. Some lines are preceded by a page mark, which the
// copy drops; the last line has no terminator, which the copy adds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Random {
 public:
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

constexpr std::size_t Edges[] = {78,  79,   80,   499,  500,  501,  511,  512,  513,
                                 999, 1000, 1001, 1999, 2000, 2001, 3999, 4000, 4001};
constexpr std::size_t Longest_Line = std::size_t{1} << 20;

std::size_t Line_Length(Random& random) {
  const std::size_t kind = random.Below(1000);
  if (kind < 700) return random.Below(121);
  if (kind < 900) return 121 + random.Below(980);
  if (kind < 980) return Edges[random.Below(std::size(Edges))];
  if (kind < 999) return 4096 + random.Below(std::size_t{256} * 1024);
  return Longest_Line - random.Below(4);
}

void Fill_Line(Random& random, std::string& line, std::size_t length) {
  line.resize(length);
  for (char& byte : line) {
    do {
      byte = static_cast<char>(random.Next() >> 56);
    } while (byte == '\n');
  }
}

class Sink {
 public:
  explicit Sink(std::FILE* file) : file_(file) {}
  void Put(const std::string& bytes) { Put(bytes.data(), bytes.size()); }
  void Put(const char* bytes, std::size_t size) {
    if (std::fwrite(bytes, 1, size, file_) != size) {
      std::perror("mixed_lines: write");
      std::exit(1);
    }
  }

 private:
  std::FILE* file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mixed_lines INPUT_PATH BYTES\n");
    return 2;
  }
  std::FILE* input_file = std::fopen(argv[1], "wb");
  if (input_file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::uint64_t wanted = std::strtoull(argv[2], nullptr, 10);
  std::vector<char> input_buffer(1 << 20);
  std::vector<char> output_buffer(1 << 20);
  std::setvbuf(input_file, input_buffer.data(), _IOFBF, input_buffer.size());
  std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size());
  Sink input(input_file);
  Sink expected(stdout);

  Random random;
  std::string line;
  std::uint64_t written = 0;
  bool first = true;
  while (written < wanted) {
    Fill_Line(random, line, Line_Length(random));
    // The last line is written without its terminator, so it must not be
    // empty: an input that ends in a terminator has no empty line after it.
    if (line.empty() && written + 1 >= wanted) line.assign(1, 'x');
    // A page mark right after a terminator is dropped by the copy, and so
    // is an FF that a line begins with there: such a line is preceded by a
    // page mark, so that exactly that one is dropped.
    if (!first && (random.Below(100) == 0 || (!line.empty() && line.front() == '\f'))) {
      input.Put("\f", 1);
      ++written;
    }
    first = false;
    expected.Put(line);
    expected.Put("\n", 1);
    input.Put(line);
    written += line.size();
    if (written < wanted) {
      input.Put("\n", 1);
      ++written;
    }
  }
  if (std::fclose(input_file) != 0 || std::fflush(stdout) != 0) {
    std::perror("mixed_lines");
    return 1;
  }
  return 0;
}
