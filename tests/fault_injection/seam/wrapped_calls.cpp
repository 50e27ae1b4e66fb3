// The platform layer's calls into the C library, as the fault-injection
// build links them: every reference to one of these functions from the
// program's own objects is bound to the __wrap_ version below (the linker's
// --wrap), which counts the call, makes it fail when the plan says so, and
// otherwise forwards it to the real function. A failure looks as the C
// library reports one: the same return value, the errno of the call's row
// in the table of call failures (or the number that the plan gives
// instead), and for reads and writes the stream's error indicator.
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_record.h"
#include "wrapped_calls.h"

#define CALL_SITE __builtin_return_address(0)

namespace {

using fault_injection::Class_Of;
using fault_injection::Fail_With;
using fault_injection::Should_Fail;
using fault_injection::Target_Of;

// What a failed read or write leaves behind in a stream of this C library.
void Set_Error_Indicator(std::FILE* stream) {
  stream->_flags |= _IO_ERR_SEEN;
}

// A mapping is distinguished from the others by its size.
std::string Mapping(std::size_t size) {
  return "mapping-" + std::to_string(size / 1024) + "KiB";
}

}  // namespace

extern "C" {

std::FILE* __wrap_fopen(const char* name, const char* mode) {
  if (Should_Fail("fopen", name, CALL_SITE)) {
    Fail_With("fopen");
    return nullptr;
  }
  std::FILE* stream = __real_fopen(name, mode);
  if (stream != nullptr) fault_injection::Stream_Opened(stream, name, mode);
  return stream;
}

std::FILE* __wrap_fdopen(int descriptor, const char* mode) {
  const std::string target = fault_injection::Target_Of_Descriptor(descriptor);
  if (Should_Fail("fdopen", target, CALL_SITE)) {
    Fail_With("fdopen");
    return nullptr;
  }
  std::FILE* stream = __real_fdopen(descriptor, mode);
  if (stream != nullptr) fault_injection::Stream_Opened(stream, target.c_str(), mode);
  return stream;
}

int __wrap_ftruncate(int descriptor, off_t length) {
  if (Should_Fail("ftruncate", fault_injection::Target_Of_Descriptor(descriptor), CALL_SITE)) {
    Fail_With("ftruncate");
    return -1;
  }
  return __real_ftruncate(descriptor, length);
}

char* __wrap_getcwd(char* buffer, std::size_t size) {
  if (Should_Fail("getcwd", "cwd", CALL_SITE)) {
    Fail_With("getcwd");
    return nullptr;
  }
  return __real_getcwd(buffer, size);
}

int __wrap_fstat(int descriptor, struct stat* status) {
  const std::string target = fault_injection::Target_Of_Descriptor(descriptor);
  if (Should_Fail("fstat", target, CALL_SITE)) {
    Fail_With("fstat", Class_Of(target));
    return -1;
  }
  return __real_fstat(descriptor, status);
}

char* __wrap_fgets(char* buffer, int limit, std::FILE* stream) {
  if (Should_Fail("fgets", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fgets");
    return nullptr;
  }
  return __real_fgets(buffer, limit, stream);
}

// What fgets becomes in a build with fortified C library calls, where the
// size of the buffer is known but the limit is not.
char* __wrap___fgets_chk(char* buffer, std::size_t size, int limit, std::FILE* stream) {
  if (Should_Fail("fgets", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fgets");
    return nullptr;
  }
  return __real___fgets_chk(buffer, size, limit, stream);
}

int __wrap_fgetc(std::FILE* stream) {
  if (Should_Fail("fgetc", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fgetc");
    return EOF;
  }
  return __real_fgetc(stream);
}

int __wrap_ungetc(int byte, std::FILE* stream) {
  if (Should_Fail("ungetc", Target_Of(stream), CALL_SITE)) return EOF;
  return __real_ungetc(byte, stream);
}

std::size_t __wrap_fwrite(const void* bytes, std::size_t size, std::size_t count,
                          std::FILE* stream) {
  if (Should_Fail("fwrite", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fwrite", Class_Of(stream));
    return 0;
  }
  return __real_fwrite(bytes, size, count, stream);
}

int __wrap_fputc(int byte, std::FILE* stream) {
  if (Should_Fail("fputc", Target_Of(stream), CALL_SITE)) {
    Set_Error_Indicator(stream);
    Fail_With("fputc", Class_Of(stream));
    return EOF;
  }
  return __real_fputc(byte, stream);
}

int __wrap_setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  if (Should_Fail("setvbuf", Target_Of(stream), CALL_SITE)) {
    Fail_With("setvbuf");
    return EOF;
  }
  return __real_setvbuf(stream, buffer, mode, size);
}

// A flush that fails discards the buffered data, as the C library's does
// when the disk is full.
int __wrap_fflush(std::FILE* stream) {
  if (Should_Fail("fflush", Target_Of(stream), CALL_SITE)) {
    __fpurge(stream);
    Set_Error_Indicator(stream);
    Fail_With("fflush", Class_Of(stream));
    return EOF;
  }
  return __real_fflush(stream);
}

// A close that fails has still released the stream, as the C library's
// does; an output stream's buffered data is lost, as when the final write
// finds the disk full.
int __wrap_fclose(std::FILE* stream) {
  if (Should_Fail("fclose", Target_Of(stream), CALL_SITE)) {
    const fault_injection::Target_Class on = Class_Of(stream);
    __fpurge(stream);
    fault_injection::Stream_Closed(stream);
    __real_fclose(stream);
    Fail_With("fclose", on);
    return EOF;
  }
  fault_injection::Stream_Closed(stream);
  return __real_fclose(stream);
}

void* __wrap_malloc(std::size_t size) {
  if (Should_Fail("malloc", "heap", CALL_SITE)) {
    Fail_With("malloc");
    return nullptr;
  }
  void* block = __real_malloc(size);
  if (block != nullptr) fault_injection::Block_Held(block);
  return block;
}

// A reallocation that fails leaves the block as it was.
void* __wrap_realloc(void* block, std::size_t size) {
  if (Should_Fail("realloc", "heap", CALL_SITE)) {
    Fail_With("realloc");
    return nullptr;
  }
  void* moved = __real_realloc(block, size);
  if (moved != nullptr) {
    if (block != nullptr) fault_injection::Block_Released(block);
    fault_injection::Block_Held(moved);
  }
  return moved;
}

void __wrap_free(void* block) {
  if (block != nullptr) fault_injection::Block_Released(block);
  __real_free(block);
}

// --- Start-up: the driver's stack and thread, fault signals, descriptors ----

void* __wrap_mmap(void* address, std::size_t size, int protection, int flags, int descriptor,
                  off_t offset) {
  if (Should_Fail("mmap", Mapping(size), CALL_SITE)) {
    Fail_With("mmap");
    return MAP_FAILED;
  }
  return __real_mmap(address, size, protection, flags, descriptor, offset);
}

int __wrap_mprotect(void* address, std::size_t size, int protection) {
  if (Should_Fail("mprotect", Mapping(size), CALL_SITE)) {
    Fail_With("mprotect");
    return -1;
  }
  return __real_mprotect(address, size, protection);
}

int __wrap_munmap(void* address, std::size_t size) {
  if (Should_Fail("munmap", Mapping(size), CALL_SITE)) {
    Fail_With("munmap");
    return -1;
  }
  return __real_munmap(address, size);
}

int __wrap_sigaltstack(const stack_t* stack, stack_t* old_stack) {
  if (Should_Fail("sigaltstack", "signals", CALL_SITE)) {
    Fail_With("sigaltstack");
    return -1;
  }
  return __real_sigaltstack(stack, old_stack);
}

int __wrap_sigaction(int signal_number, const struct sigaction* action,
                     struct sigaction* old_action) {
  if (Should_Fail("sigaction", "signals", CALL_SITE)) {
    Fail_With("sigaction");
    return -1;
  }
  return __real_sigaction(signal_number, action, old_action);
}

sighandler_t __wrap_signal(int signal_number, sighandler_t handler) {
  if (Should_Fail("signal", "signals", CALL_SITE)) {
    Fail_With("signal");
    return SIG_ERR;
  }
  return __real_signal(signal_number, handler);
}

// The commands that take no argument are forwarded without one.
int __wrap_fcntl(int descriptor, int command, ...) {
  if (Should_Fail("fcntl", fault_injection::Target_Of_Descriptor(descriptor), CALL_SITE)) {
    Fail_With("fcntl");
    return -1;
  }
  if (command == F_GETFD || command == F_GETFL || command == F_GETPIPE_SZ) {
    return __real_fcntl(descriptor, command);
  }
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return __real_fcntl(descriptor, command, argument);
}

// Only an open that may create a file takes a mode.
int __wrap_open(const char* name, int flags, ...) {
  if (Should_Fail("open", name, CALL_SITE)) {
    Fail_With("open");
    return -1;
  }
  int descriptor = -1;
  if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) {
    descriptor = __real_open(name, flags);
  } else {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = va_arg(arguments, mode_t);
    va_end(arguments);
    descriptor = __real_open(name, flags, mode);
  }
  if (descriptor >= 0) fault_injection::Descriptor_Opened(descriptor, name);
  return descriptor;
}

int __wrap_pipe(int ends[2]) {
  if (Should_Fail("pipe", "pipe", CALL_SITE)) {
    Fail_With("pipe");
    return -1;
  }
  return __real_pipe(ends);
}

int __wrap_dup2(int descriptor, int new_descriptor) {
  if (Should_Fail("dup2", fault_injection::Target_Of_Descriptor(new_descriptor), CALL_SITE)) {
    Fail_With("dup2");
    return -1;
  }
  return __real_dup2(descriptor, new_descriptor);
}

// A close that fails has still released the descriptor, as Linux's does.
int __wrap_close(int descriptor) {
  if (Should_Fail("close", fault_injection::Target_Of_Descriptor(descriptor), CALL_SITE)) {
    __real_close(descriptor);
    Fail_With("close");
    return -1;
  }
  return __real_close(descriptor);
}

}  // extern "C"
