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
//
// It is plain C, so that it loads only the C library: the start-up workload
// measures what linecopy adds to the least a process costs.
#define _GNU_SOURCE
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum { Scratch_Size = 80 };
static const size_t First_Room = 500;
static const size_t Joined_Part = 512;
static const char Line_End = '\n';
static const int Page_Mark = '\f';

static _Noreturn void Fail(const char* what) {
  perror(what);
  exit(1);
}

// The program has one thread, as linecopy has.
static FILE* Single_Threaded(FILE* stream, const char* name) {
  if (stream == NULL) Fail(name);
  __fsetlocking(stream, FSETLOCKING_BYCALLER);
  return stream;
}

enum Ending { Goes_On, Ends_Line, Ends_Input };

// One line read of at most size - 1 bytes, appended at line + *stored.
static enum Ending Read_Chunk(FILE* in, char* line, size_t* stored, int size) {
  char scratch[Scratch_Size];
  memset(scratch, Line_End, (size_t)size);
  if (fgets(scratch, size, in) == NULL) {
    if (ferror(in)) Fail("input.txt");
    return Ends_Input;
  }
  const char* found = memchr(scratch, Line_End, (size_t)size);
  if (found == NULL) {
    memcpy(line + *stored, scratch, (size_t)size - 1);
    *stored += (size_t)size - 1;
    return Goes_On;
  }
  const int before = (int)(found - scratch);
  const int own = before + 1 < size && scratch[before + 1] == '\0';
  const int taken = own ? before : before - 1;
  memcpy(line + *stored, scratch, (size_t)taken);
  *stored += (size_t)taken;
  return own ? Ends_Line : Ends_Input;
}

// Fills room bytes at line + *stored the way one room of the design is
// filled; Goes_On when the room is full.
static enum Ending Fill_Room(FILE* in, char* line, size_t* stored, size_t room) {
  for (; room >= Scratch_Size; room -= Scratch_Size - 1) {
    const enum Ending ending = Read_Chunk(in, line, stored, Scratch_Size);
    if (ending != Goes_On) return ending;
  }
  if (room > 1) {
    const enum Ending ending = Read_Chunk(in, line, stored, (int)room);
    if (ending != Goes_On) return ending;
  }
  const int byte = fgetc(in);
  if (byte == EOF) return Ends_Input;
  if (byte == Line_End) return Ends_Line;
  line[(*stored)++] = (char)byte;
  return Goes_On;
}

struct Buffer {
  char* bytes;
  size_t capacity;
};

static char* Reserve(struct Buffer* buffer, size_t capacity) {
  if (capacity > buffer->capacity) {
    char* grown = realloc(buffer->bytes, capacity);
    if (grown == NULL) Fail("line storage");
    buffer->bytes = grown;
    buffer->capacity = capacity;
  }
  return buffer->bytes;
}

// The next line into buffer, its length in *length; 0 at the end of the
// input.
static int Read_Line(FILE* in, int regular, struct Buffer* buffer, size_t* length) {
  *length = 0;
  for (;;) {
    const size_t room = *length > First_Room ? *length : First_Room;
    // One byte more for the line end that the writes put behind the line.
    char* line = Reserve(buffer, *length + room + 1);
    enum Ending ending = Fill_Room(in, line, length, room);
    if (ending == Goes_On) {
      const int next = fgetc(in);
      if (next == EOF) return 1;
      if (next == Line_End) {
        ending = Ends_Line;
      } else {
        ungetc(next, in);
        continue;
      }
    }
    if (ending == Ends_Input) return *length != 0;
    if (regular) {
      const int next = fgetc(in);
      if (next != Page_Mark && next != EOF) ungetc(next, in);
    }
    return 1;
  }
}

static void Write(FILE* stream, const char* bytes, size_t size) {
  if (fwrite(bytes, size, 1, stream) != 1) Fail("write");
}

// line has room for its line end behind its length bytes.
static void Put_Line(FILE* stream, char* line, size_t length) {
  line[length] = Line_End;
  if (length > Joined_Part) {
    Write(stream, line, length - Joined_Part);
    Write(stream, line + length - Joined_Part, Joined_Part + 1);
  } else {
    Write(stream, line, length + 1);
  }
}

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  setvbuf(stderr, NULL, _IONBF, 0);
  Single_Threaded(stdout, "standard output");
  FILE* in = Single_Threaded(fopen("input.txt", "r"), "input.txt");
  struct stat status;
  const int regular = fstat(fileno(in), &status) == 0 && S_ISREG(status.st_mode);
  FILE* out = Single_Threaded(fopen("output.txt", "w"), "output.txt");

  struct Buffer buffer = {NULL, 0};
  size_t length = 0;
  int wrote = 0;
  while (Read_Line(in, regular, &buffer, &length)) {
    char* line = Reserve(&buffer, length + 1);
    Put_Line(out, line, length);
    Put_Line(stdout, line, length);
    wrote = 1;
  }
  // An output file to which nothing was written still holds one line end.
  if (!wrote && fputc(Line_End, out) == EOF) Fail("output.txt");
  if (fclose(in) != 0) Fail("input.txt");
  if (fclose(out) != 0) Fail("output.txt");
  free(buffer.bytes);
  return 0;
}
