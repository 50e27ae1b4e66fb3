// The floor programs: the minimum work that a line copy with linecopy's
// streams and writes allows, each reading its lines in its own way. They
// are plain C, so that they load only the C library: the start-up workload
// measures what linecopy adds to the minimum cost of a process.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct Line {
  char* bytes;
  size_t length;  // without the line end
  size_t capacity;
};

_Noreturn void Fail(const char* what);

// Grows line's buffer to at least capacity bytes, keeping its contents.
void Reserve(struct Line* line, size_t capacity);

// Reads the next line of in into line, replacing the one it held; returns 0
// at the end of the input. line's buffer always has one spare byte after
// the line.
int Read_Line(FILE* in, struct Line* line);
