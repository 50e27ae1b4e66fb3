// The services the program uses from the operating system, behind one
// interface. Each platform has its own implementation (linux/, windows/); the
// build picks one. Everything above this layer is platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>

namespace platform {

// --- Buffered streams -----------------------------------------------------
//
// Everything else about streams is the C library's own and is called by its
// own names.

enum class Direction : std::uint8_t { Read, Write };

// The longest name, in bytes, that the program passes to the system: the
// longest path that Windows accepts without a prefix.
inline constexpr std::size_t Longest_Name = 260;

// Opens a stream by a name of at most Longest_Name bytes, in text mode where
// the stream library distinguishes text streams from binary ones: Read reads;
// Write writes, and creates the file when it is missing. A file opened for
// writing keeps its bytes until Empty_File, so that the caller can first
// identify the file. nullptr with errno set on failure; a directory is refused
// (as "is a directory") wherever the system refuses to open one at all.
std::FILE* Open_Stream(const char* name, Direction direction);
// Truncates to zero length the regular file that the writing stream refers to.
// False with errno set on failure.
bool Empty_File(std::FILE* stream);

// The program uses a stream from its one thread alone. From now on no call on
// the stream waits for another to release its lock, not even one that a fault
// handler makes while the call it interrupted is inside the stream; each
// platform says how. Open_Stream returns its streams set up so already.
void Use_From_One_Thread(std::FILE* stream);

// The system's text for an error number, or nullptr where it has none.
const char* Error_Text(int error_number);

// --- File-system queries --------------------------------------------------

// A pipe, named or not, returns to its reader what its writers wrote.
enum class File_Kind : std::uint8_t { Regular, Directory, Pipe, Other };

// Which file an open stream refers to, whatever names refer to it: the file
// system's device and the file number, or the volume and the file index. A
// volume of 0 is one that the system did not distinguish from others (wine
// reports none for a handle that the process inherited).
struct File_Identity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // For where no volume is reported: what every handle of the file reports
  // alike and another file with the same index almost never does, its times and
  // size, as long as nothing writes it between two queries (the copy does not).
  std::uint64_t stamp = 0;
};

// A file index is unique only within its volume: two files on different
// file systems may share one.
inline bool Same_File(const File_Identity& one, const File_Identity& other) {
  if (one.index != other.index) return false;
  if (one.volume != 0 && other.volume != 0) return one.volume == other.volume;
  return one.stamp == other.stamp;
}

struct File_Status {
  // 0 when the query succeeded; otherwise the system's error number, recorded
  // when the query failed, and everything below keeps its default.
  int error_number = 0;
  File_Kind kind = File_Kind::Other;
  // For a regular file, whether it holds no bytes.
  bool is_empty = false;
  // Empty for what the system reports no identity of (where devices, pipes and
  // the console have none).
  std::optional<File_Identity> identity;
};

// What the stream refers to.
File_Status Query_File(std::FILE* stream);

// The absolute form of name, NUL-terminated, in a heap block that the caller
// frees. nullptr with errno set when it cannot be formed (ENOMEM when the
// allocation fails).
char* Full_Name(const char* name);

// --- Memory ---------------------------------------------------------------

// A block of bytes that grows at its end, such as the buffer of one long line.
// Returns a block of at least size bytes that holds the bytes of block
// (nullptr: a new block), which is not to be used again; nullptr with errno
// set, and block as it was, when the memory cannot be allocated. most is the
// greatest size that the block will ever be grown to. Growing never holds the
// block's bytes twice, so that a line as long as the memory left can still be
// read; each platform says how.
char* Grow_Block(char* block, std::size_t size, std::size_t most);
// Frees a block of Grow_Block.
void Release_Block(char* block);

// --- Process --------------------------------------------------------------

// Establishes what the rest of the program assumes of the process, before
// the first file is opened; each platform says how:
// - Each standard stream keeps a descriptor of its own, whether or not the
//   process was started with it, so that no file opened later is
//   allocated one; on a standard stream that the process was started
//   without, every read or write fails as on a closed one.
// - A write that the system refuses (to a pipe whose reader has gone, past
//   a file-size limit) fails with an error instead of ending the process.
// - The C++ runtime's exception state of the thread exists, so that the
//   first failure thrown cannot end the process unannounced with a copy
//   half done. Windows's runtime allocates it from the heap at first use
//   and aborts when it cannot; warmed up here, it ends the process, if at
//   all, before any file is touched.
// False with errno set when a standard stream's descriptor cannot be kept;
// only a platform whose C library leaves that to the program (Linux) can
// fail so.
bool Prepare_Process();

// Why a start-up step failed to allocate what it needs: the stack of
// Run_On_Stack, or what the fault handler needs.
struct Set_Up_Failure {
  // Out of memory (ENOMEM); otherwise the step that the system refused, by the
  // system's own name for it, and the refusal as an error number of the C
  // library.
  bool no_memory = false;
  const char* step = "";
  int error_number = 0;
};

// Runs body on a call stack of size bytes, whatever the process's limits say,
// and returns its result, or why such a stack could not be allocated. The stack
// ends in a guard area, so that running past it is a stack overflow fault.
// Nothing else runs meanwhile.
std::variant<int, Set_Up_Failure> Run_On_Stack(std::size_t size, int (*body)());

// --- Processor faults -----------------------------------------------------

// The faults the program distinguishes, numbered as Windows numbers its fault
// codes, so that Windows can pass its codes through unchanged; elsewhere the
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

// How the handler may exit from a fault.
enum class Fault_Exit : std::uint8_t {
  // The unwinder can unwind from the faulting instruction: an exception thrown
  // from the handler propagates from there, running the clean-up actions of
  // every frame it unwinds (code that may fault is built with
  // -fnon-call-exceptions for this).
  Unwind,
  // The faulting code has no unwind information (a call through a null pointer,
  // or into memory that holds no code), or is the C library's, whose frames
  // only its own unwinder can unwind: nothing may be thrown, and the handler
  // ends the process itself.
  End_Here,
};

// The fault handler's contract.
// - Which faults: the synchronous faults of the one thread that caught
//   them, raised by the processor at an instruction, the C library's own
//   included; never one that another process sent.
// - Where it runs: on the faulting thread, in memory reserved for it at
//   start-up, so that it runs after a stack overflow too: 128 KiB, over six
//   times the deepest use measured (19 KiB on x86-64, 13 KiB under wine),
//   ending in a guard page, so that an overrun ends the process at once
//   instead of writing over other memory. A fault inside it (in the
//   unwinder that its exception starts, in the allocation of that
//   exception, in the closing, in the report) re-enters it nested; it
//   must end such nesting itself.
// - What it may do: allocate from the heap, use the streams, end the
//   process, and throw where exit allows.
// - What holds for that after a fault inside the C library, which is then
//   entered again with the interrupted call never finished: nothing waits,
//   since the process has one thread, and a lock that the interrupted call
//   holds is not acquired or is the thread's own to acquire again; a stream is
//   used as the call left it, with every byte that the calls before it
//   wrote kept for the exit to flush; and a heap that the interrupted call
//   left inconsistent may be found so, and the C library then ends the
//   process its own way, an end that is the platform's. Each platform says
//   why its C library keeps to this.
// Returning leaves the fault to the platform, which ends the process its
// own way.
using Fault_Handler = void (*)(const Fault& fault, Fault_Exit exit);

// From now on every processor fault of the calling thread goes to handler,
// whatever the process inherited (fault signals blocked, on Linux); a fault
// that the platform cannot describe by a code is left to it. Everything that
// the handler's path needs is allocated here, at start-up, or the failure is
// returned and faults are not to be relied on.
std::optional<Set_Up_Failure> Catch_Processor_Faults(Fault_Handler handler);

// Whether the process may read the byte at address.
bool Is_Readable(std::uintptr_t address);

}  // namespace platform
