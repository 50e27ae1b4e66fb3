// What every floor program does around its reads: the same stream opens and
// buffering as linecopy, and the same write requests (one per line, two
// above 512 bytes, to output.txt and then to standard output). There is no
// line model: no handles, counts, guards or failures beyond the exit
// status, and one buffer serves every line.
#define _GNU_SOURCE
#include <stdio_ext.h>
#include <stdlib.h>

#include "floor.h"

static const size_t Joined_Part = 512;
static const char Line_End = '\n';

_Noreturn void Fail(const char* what) {
  perror(what);
  exit(1);
}

void Reserve(struct Line* line, size_t capacity) {
  if (capacity <= line->capacity) return;
  char* grown = realloc(line->bytes, capacity);
  if (grown == NULL) Fail("line storage");
  line->bytes = grown;
  line->capacity = capacity;
}

// The program has one thread, as linecopy has.
static FILE* Single_Threaded(FILE* stream, const char* name) {
  if (stream == NULL) Fail(name);
  __fsetlocking(stream, FSETLOCKING_BYCALLER);
  return stream;
}

static void Write(FILE* stream, const char* bytes, size_t size) {
  if (fwrite(bytes, size, 1, stream) != 1) Fail("write");
}

static void Put_Line(FILE* stream, struct Line* line) {
  line->bytes[line->length] = Line_End;
  if (line->length > Joined_Part) {
    Write(stream, line->bytes, line->length - Joined_Part);
    Write(stream, line->bytes + line->length - Joined_Part, Joined_Part + 1);
  } else {
    Write(stream, line->bytes, line->length + 1);
  }
}

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  setvbuf(stderr, NULL, _IONBF, 0);
  Single_Threaded(stdout, "standard output");
  FILE* in = Single_Threaded(fopen("input.txt", "r"), "input.txt");
  FILE* out = Single_Threaded(fopen("output.txt", "w"), "output.txt");

  struct Line line = {NULL, 0, 0};
  int wrote = 0;
  while (Read_Line(in, &line)) {
    Put_Line(out, &line);
    Put_Line(stdout, &line);
    wrote = 1;
  }
  if (ferror(in)) Fail("input.txt");
  // An output file to which no line was written still gets one line end.
  if (!wrote && fputc(Line_End, out) == EOF) Fail("output.txt");
  if (fclose(in) != 0) Fail("input.txt");
  if (fclose(out) != 0) Fail("output.txt");
  free(line.bytes);
  return 0;
}
