// The least work that linecopy's design allows, as the yardstick of the
// benchmark. It makes the calls the design demands and nothing more: the
// same stream opens and buffering, the same reads (line reads of at most 79
// bytes into a scratch area filled with line ends, rooms of 500, 500, 1000,
// 2000, ... bytes with a single-byte read for the last place of each and a
// look at the next byte when a room is full, the page-mark look-ahead after
// each line end) and the same write requests (one per line, two above 512
// bytes, to output.txt and then to standard output). There is no line model:
// no handles, counts, guards or failures beyond the exit status, and one
// buffer serves every line.
#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int Scratch_Size = 80;
constexpr std::size_t First_Room = 500;
constexpr std::size_t Joined_Part = 512;
constexpr char Line_End = '\n';
constexpr int Page_Mark = '\f';

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// The program has one thread, as linecopy has.
std::FILE* Single_Threaded(std::FILE* stream, const char* name) {
  if (stream == nullptr) Fail(name);
  __fsetlocking(stream, FSETLOCKING_BYCALLER);
  return stream;
}

enum class Ending { Goes_On, Line_End, Input_End };

// One line read of at most size - 1 bytes, appended at line + stored.
Ending Read_Chunk(std::FILE* in, char* line, std::size_t& stored, int size) {
  char scratch[Scratch_Size];
  std::memset(scratch, Line_End, size);
  if (fgets(scratch, size, in) == nullptr) {
    if (ferror(in)) Fail("input.txt");
    return Ending::Input_End;
  }
  const void* found = std::memchr(scratch, Line_End, size);
  if (found == nullptr) {
    std::memcpy(line + stored, scratch, size - 1);
    stored += size - 1;
    return Ending::Goes_On;
  }
  const int before = static_cast<int>(static_cast<const char*>(found) - scratch);
  const bool own = before + 1 < size && scratch[before + 1] == '\0';
  const int taken = own ? before : before - 1;
  std::memcpy(line + stored, scratch, taken);
  stored += taken;
  return own ? Ending::Line_End : Ending::Input_End;
}

// Fills room bytes at line + stored the way one room of the design is
// filled; Goes_On when the room is full.
Ending Fill_Room(std::FILE* in, char* line, std::size_t& stored, std::size_t room) {
  for (; room >= Scratch_Size; room -= Scratch_Size - 1) {
    const Ending ending = Read_Chunk(in, line, stored, Scratch_Size);
    if (ending != Ending::Goes_On) return ending;
  }
  if (room > 1) {
    const Ending ending = Read_Chunk(in, line, stored, static_cast<int>(room));
    if (ending != Ending::Goes_On) return ending;
  }
  const int byte = fgetc(in);
  if (byte == EOF) return Ending::Input_End;
  if (byte == Line_End) return Ending::Line_End;
  line[stored++] = static_cast<char>(byte);
  return Ending::Goes_On;
}

class Buffer {
 public:
  ~Buffer() { std::free(bytes_); }
  char* Reserve(std::size_t capacity) {
    if (capacity > capacity_) {
      bytes_ = static_cast<char*>(std::realloc(bytes_, capacity));
      if (bytes_ == nullptr) Fail("line storage");
      capacity_ = capacity;
    }
    return bytes_;
  }

 private:
  char* bytes_ = nullptr;
  std::size_t capacity_ = 0;
};

// The next line into buffer, its length in length; false at the end of the
// input.
bool Read_Line(std::FILE* in, bool regular, Buffer& buffer, std::size_t& length) {
  length = 0;
  for (;;) {
    const std::size_t room = std::max(First_Room, length);
    // One byte more for the line end that the writes put behind the line.
    char* line = buffer.Reserve(length + room + 1);
    Ending ending = Fill_Room(in, line, length, room);
    if (ending == Ending::Goes_On) {
      const int next = fgetc(in);
      if (next == EOF) return true;
      if (next == Line_End) {
        ending = Ending::Line_End;
      } else {
        ungetc(next, in);
        continue;
      }
    }
    if (ending == Ending::Input_End) return length != 0;
    if (regular) {
      const int next = fgetc(in);
      if (next != Page_Mark && next != EOF) ungetc(next, in);
    }
    return true;
  }
}

void Write(std::FILE* stream, const char* bytes, std::size_t size) {
  if (fwrite(bytes, size, 1, stream) != 1) Fail("write");
}

// line has room for its line end behind its length bytes.
void Put_Line(std::FILE* stream, char* line, std::size_t length) {
  line[length] = Line_End;
  if (length > Joined_Part) {
    Write(stream, line, length - Joined_Part);
    Write(stream, line + length - Joined_Part, Joined_Part + 1);
  } else {
    Write(stream, line, length + 1);
  }
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  Single_Threaded(stdout, "standard output");
  std::FILE* in = Single_Threaded(std::fopen("input.txt", "r"), "input.txt");
  struct stat status;
  const bool regular = fstat(fileno(in), &status) == 0 && S_ISREG(status.st_mode);
  std::FILE* out = Single_Threaded(std::fopen("output.txt", "w"), "output.txt");

  Buffer buffer;
  std::size_t length = 0;
  bool wrote = false;
  while (Read_Line(in, regular, buffer, length)) {
    char* line = buffer.Reserve(length + 1);
    Put_Line(out, line, length);
    Put_Line(stdout, line, length);
    wrote = true;
  }
  // An output file to which nothing was written still holds one line end.
  if (!wrote && fputc(Line_End, out) == EOF) Fail("output.txt");
  if (std::fclose(in) != 0) Fail("input.txt");
  if (std::fclose(out) != 0) Fail("output.txt");
  return 0;
}
