// The C library's calls that the fault-injection seam wraps: each one's
// __real_ name, which the linker binds to the C library's own definition,
// and its __wrap_ name, to which it binds the program's references. The
// seam's other files reach the real calls through the same declarations.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <cstdio>

// The linker binds these names; they cannot be spelled otherwise. Each goes
// by the symbol that the C library's headers bind the call to, which the
// build defines as LINECOPY_SYMBOL_<call>: on a 32-bit C library with 64-bit
// file offsets and times, some calls have entry points of other names.
#define SYMBOL(call) LINECOPY_SYMBOL_##call

// Each wrapped call once: its return type, its name and its parameters, from
// which both of its declarations are made.
#define WRAPPED_CALLS(CALL)                                                                        \
  CALL(std::FILE*, fopen, (const char* name, const char* mode))                                    \
  CALL(std::FILE*, fdopen, (int descriptor, const char* mode))                                     \
  CALL(int, ftruncate, (int descriptor, off_t length))                                             \
  CALL(char*, getcwd, (char* buffer, std::size_t size))                                            \
  CALL(int, fstat, (int descriptor, struct stat* status))                                          \
  CALL(char*, fgets, (char* buffer, int limit, std::FILE* stream))                                 \
  CALL(char*, __fgets_chk, (char* buffer, std::size_t size, int limit, std::FILE* stream))         \
  CALL(int, fgetc, (std::FILE * stream))                                                           \
  CALL(int, ungetc, (int byte, std::FILE* stream))                                                 \
  CALL(std::size_t, fwrite,                                                                        \
       (const void* bytes, std::size_t size, std::size_t count, std::FILE* stream))                \
  CALL(int, fputc, (int byte, std::FILE* stream))                                                  \
  CALL(int, setvbuf, (std::FILE * stream, char* buffer, int mode, std::size_t size))               \
  CALL(int, fflush, (std::FILE * stream))                                                          \
  CALL(int, fclose, (std::FILE * stream))                                                          \
  CALL(void*, malloc, (std::size_t size))                                                          \
  CALL(void*, realloc, (void* block, std::size_t size))                                            \
  CALL(void, free, (void* block))                                                                  \
  CALL(void*, mmap,                                                                                \
       (void* address, std::size_t size, int protection, int flags, int descriptor, off_t offset)) \
  CALL(int, mprotect, (void* address, std::size_t size, int protection))                           \
  CALL(int, munmap, (void* address, std::size_t size))                                             \
  CALL(int, sigaltstack, (const stack_t* stack, stack_t* old_stack))                               \
  CALL(int, sigaction,                                                                             \
       (int signal_number, const struct sigaction* action, struct sigaction* old_action))          \
  CALL(sighandler_t, signal, (int signal_number, sighandler_t handler))                            \
  CALL(int, fcntl, (int descriptor, int command, ...))                                             \
  CALL(int, open, (const char* name, int flags, ...))                                              \
  CALL(int, pipe, (int ends[2]))                                                                   \
  CALL(int, dup2, (int descriptor, int new_descriptor))                                            \
  CALL(int, close, (int descriptor))

#define DECLARE_REAL_AND_WRAP(result, call, parameters)        \
  result __real_##call parameters asm("__real_" SYMBOL(call)); \
  result __wrap_##call parameters asm("__wrap_" SYMBOL(call));

extern "C" {
WRAPPED_CALLS(DECLARE_REAL_AND_WRAP)
}  // extern "C"

#undef DECLARE_REAL_AND_WRAP
#undef WRAPPED_CALLS
#undef SYMBOL
