// The services the program takes from the operating system, behind one
// interface. Each platform has its own implementation (linux/, windows/);
// the build picks one. Everything above this layer is platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace platform {

// --- Buffered streams -----------------------------------------------------
//
// Everything else about streams is the C library's own and is called by its
// own names.

// "t" where the stream library tells text streams from binary ones, else "".
const char* Text_Mode_Suffix();

// Opens a stream by name (UTF-8); nullptr with errno set on failure. A
// directory is refused (as "is a directory") on every platform. Also tells
// whether the stream is a regular file: nothing, with errno set, when the
// system cannot tell.
std::FILE* Open_Stream(const char* name, const char* mode, std::optional<bool>& is_regular_file);
// fclose, which on some platforms must be made to report a failed flush.
int Close_Stream(std::FILE* stream);

// The program does its stream work on one thread at a time, so a stream
// need not take its lock around every call: where the stream library lets
// the caller take the locking over, this does so. The streams of
// Open_Stream come that way already.
void Use_From_One_Thread(std::FILE* stream);

// The system's text for an error number, or nullptr where it has none.
const char* Error_Text(int error_number);

// --- File-system queries --------------------------------------------------

// Writes the absolute form of name, NUL-terminated, into full. False with
// errno set when it cannot be formed or does not fit.
bool Full_Name(const char* name, std::span<char> full);
bool Is_Regular_File(int descriptor);

// --- Process --------------------------------------------------------------

// Settles what the process inherited, before anything opens a file: each of
// the standard descriptors that is closed is re-occupied by the null device,
// opened in the direction in which it still fails (standard input for
// writing only, standard output and error for reading only), so that no
// file lands on one of them; and a write to a pipe whose reader has gone
// fails with an error instead of ending the process.
void Prepare_Process();

// Runs body on a call stack of size bytes, whatever the process's limits
// say, and gives its result; nothing when such a stack cannot be had. The
// stack ends in a guard area, so that running past it is a stack overflow
// fault. Nothing else runs meanwhile.
std::optional<int> Run_On_Stack(std::size_t size, int (*body)());

// --- Processor faults -----------------------------------------------------

// The faults the program tells apart, numbered as Windows numbers its fault
// codes, so that Windows can hand its codes over as they are; elsewhere the
// platform translates its own signals into them.
enum class Fault_Code : std::uint32_t {
  Datatype_Misalignment = 0x80000002,
  Single_Step = 0x80000004,
  Access_Violation = 0xC0000005,
  Noncontinuable_Exception = 0xC0000025,
  Invalid_Disposition = 0xC0000026,
  Array_Bounds_Exceeded = 0xC000008C,
  Integer_Divide_By_Zero = 0xC0000094,
  Integer_Overflow = 0xC0000095,
  Privileged_Instruction = 0xC0000096,
  Stack_Overflow = 0xC00000FD,
};

struct Fault {
  Fault_Code code;  // may hold a value none of the names above has
  // For an access violation, the data address whose access failed.
  std::uintptr_t address = 0;
};

// Called on the faulting thread, with stack room kept for it, so that it
// runs after a stack overflow too. Throwing from it turns the fault into an
// exception that propagates from the faulting instruction, running the
// clean-up actions of every frame it leaves (code that may fault is built
// with -fnon-call-exceptions for this). Returning leaves the fault to the
// platform, which ends the process its own way.
using Fault_Handler = void (*)(const Fault& fault);

// From now on every processor fault of the calling thread goes to handler;
// a fault that the platform cannot describe by a code is left to it.
void Catch_Processor_Faults(Fault_Handler handler);

// Whether the process may read the byte at address.
bool Is_Readable(std::uintptr_t address);

}  // namespace platform
