// The services the program takes from the operating system, behind one
// interface. Each platform has its own implementation (posix/, windows/);
// the build picks one. Everything above this layer is platform-free.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

namespace platform {

using Stream = std::FILE;

// What the byte reads return when the stream has no further byte.
inline constexpr int End_Of_Stream = EOF;

// --- Buffered streams -----------------------------------------------------

// "t" where the stream library tells text streams from binary ones, else "".
const char* Text_Mode_Suffix();

// Opens a stream by name; nullptr with Last_Error() set on failure. A
// directory is refused (as "is a directory") on every platform. Also tells
// whether the stream is a regular file: nothing, with Last_Error() set,
// when the system cannot tell.
Stream* Open_Stream(const char* name, const char* mode, std::optional<bool>& is_regular_file);

// Reads at most limit - 1 bytes, stopping after a line end, and puts a NUL
// behind them; nullptr when nothing could be read.
char* Read_Up_To_Line_End(char* buffer, int limit, Stream* stream);
int Read_Byte(Stream* stream);
int Push_Back_Byte(int byte, Stream* stream);

// Hands the whole block to the stream as one element; 1 when it all went out.
std::size_t Write_Block(const void* bytes, std::size_t size, Stream* stream);
int Write_Byte(int byte, Stream* stream);

int Close_Stream(Stream* stream);
void Make_Unbuffered(Stream* stream);
bool Has_Error(Stream* stream);
void Clear_Error(Stream* stream);
int Descriptor(Stream* stream);

Stream* Standard_Input_Stream();
Stream* Standard_Output_Stream();
Stream* Standard_Error_Stream();

int Last_Error();
// The system's text for an error number, or nullptr where it has none.
const char* Error_Text(int error_number);

// --- File-system queries --------------------------------------------------

// Writes the absolute form of name, NUL-terminated, into full. False with
// Last_Error() set when it cannot be formed or does not fit.
bool Full_Name(const char* name, std::span<char> full);
bool Is_Regular_File(int descriptor);

// --- Heap -----------------------------------------------------------------

// Both give nullptr when the memory cannot be had.
void* Allocate(std::size_t size);
void* Reallocate(void* block, std::size_t size);
void Release(void* block);

// --- Process --------------------------------------------------------------

// Ends the process through the normal exit, which flushes every open stream.
[[noreturn]] void Exit_Process(int status);

}  // namespace platform
