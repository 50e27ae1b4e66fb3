// Lines read in the plain form of linecopy's mechanism: line reads of at
// most 79 bytes into a scratch buffer refilled with line ends before each,
// every chunk appended to one line buffer that doubles its capacity when
// full. No bounded reads straight into the line buffer's free capacity, no
// single-byte reads, no look-ahead for a page mark.
#include <string.h>

#include "floor.h"

enum { Scratch_Size = 80 };
static const char Line_End = '\n';

// Appends size bytes, reserving a byte for the line end after them.
static void Append(struct Line* line, const char* bytes, size_t size) {
  const size_t needed = line->length + size + 1;
  if (needed > line->capacity) {
    Reserve(line, needed > 2 * line->capacity ? needed : 2 * line->capacity);
  }
  memcpy(line->bytes + line->length, bytes, size);
  line->length += size;
}

int Read_Line(FILE* in, struct Line* line) {
  line->length = 0;
  Reserve(line, 1);
  for (;;) {
    char scratch[Scratch_Size];
    memset(scratch, Line_End, Scratch_Size);
    if (fgets(scratch, Scratch_Size, in) == NULL) return line->length != 0;
    const char* found = memchr(scratch, Line_End, Scratch_Size);
    if (found == NULL) {
      Append(line, scratch, Scratch_Size - 1);
      continue;
    }
    // The input's own line end has the NUL of fgets right behind it; a
    // filler line end was found because the input ended, with the NUL just
    // in front of it.
    const int before = (int)(found - scratch);
    const int own = before + 1 < Scratch_Size && scratch[before + 1] == '\0';
    Append(line, scratch, (size_t)(own ? before : before - 1));
    return 1;
  }
}
