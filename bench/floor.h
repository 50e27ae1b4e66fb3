// The floor programs: the least work that a line copy with linecopy's
// streams and writes allows, each reading its lines in its own way. They
// are plain C, so that they load only the C library: the start-up workload
// measures what linecopy adds to the least a process costs.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct Line {
  char* bytes;
  size_t length;  // without the line end
  size_t capacity;
};

_Noreturn void Fail(const char* what);

// Makes room for capacity bytes in line, keeping the ones held.
void Reserve(struct Line* line, size_t capacity);

// The next line of in, in place of the one that line held; 0 at the end of
// the input. line keeps room for one byte behind the line.
int Read_Line(FILE* in, struct Line* line);
