// Lines read whole by the C library's getline: what a line copy costs with
// no reading mechanism of its own.
#define _GNU_SOURCE
#include "floor.h"

int Read_Line(FILE* in, struct Line* line) {
  const ssize_t got = getline(&line->bytes, &line->capacity, in);
  if (got <= 0) return 0;
  line->length = (size_t)got;
  // getline writes a NUL after what it read, so the buffer has a byte for
  // the line end whether the line had one or not.
  if (line->bytes[line->length - 1] == '\n') --line->length;
  return 1;
}
