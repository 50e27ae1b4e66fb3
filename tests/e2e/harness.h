// Runs the program under test the way a user would: in a fresh directory of
// its own, with its standard streams captured byte for byte.
//
// The harness is built for the platform of the program it runs: linux/ and
// windows/ each start a program of their own platform, chosen by the build.
// The program comes from the environment, so that the same tables run
// against every build of it:
//   LINECOPY_PROGRAM   path of the program (required)
//   LINECOPY_RUNNER    a command prefixed to it, split at blanks (e.g.
//                      prlimit); Linux only
//   LINECOPY_EMULATOR  the processor emulator of a cross build, split at
//                      blanks (e.g. qemu-aarch64), put between the runner
//                      and the program; Linux only
//   LINECOPY_TOOL      the tool that LINECOPY_PROGRAM, a wrapper, runs the
//                      program in, in the same process (e.g. memcheck)
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "escaped.h"
#include "pattern.h"
#include "same_bytes.h"
#include "scratch_directory.h"

namespace e2e {

using test_support::Input_Name;
using test_support::Output_Name;
using test_support::Scratch_Directory;

enum class Standard_Input { Null_Device, Closed, Fed };
// What is Linux's alone (a device that is always full, a terminal, the
// limits, devices hidden, signals, a FIFO, root's privileges dropped) fails
// the run on Windows: a case that needs it skips itself there first.
enum class Standard_Output {
  Captured,
  Full_Device,
  Closed,
  Broken_Pipe,
  Null_Device,
  Appended_To_Input,    // >> input.txt
  Read_Write_On_Input,  // 1<> input.txt
  Onto_Output,          // > output.txt
  // > a regular file of the run's own, whose bytes the result gives as the
  // standard output: a handle to a file that the program inherits.
  Own_File,
  // A terminal of the run's own (a pseudo-terminal, echo and output
  // processing off), which the harness also links input.txt to: what is
  // typed at it is Run_Options::typed_at_terminal, then the end-of-input key.
  Terminal_Read_As_Input,
};
enum class Standard_Error { Captured, Closed };
// The file of Standard_Output::Own_File, in the directory that the run starts in.
inline constexpr std::string_view Standard_Output_Name = "standard_output.txt";

struct Run_Options {
  std::vector<std::string> arguments;
  // Where the program runs, when not in the scratch directory itself.
  std::optional<std::filesystem::path> working_directory;
  Standard_Input standard_input = Standard_Input::Null_Device;
  std::string standard_input_bytes;  // what a Fed standard input delivers, through a pipe
  Standard_Output standard_output = Standard_Output::Captured;
  Standard_Error standard_error = Standard_Error::Captured;
  std::string typed_at_terminal;
  // Written to input.txt, a FIFO that the run makes, once the program opens
  // it; the FIFO's write end is closed once all of it is written.
  std::optional<std::string> input_fifo_bytes;
  // The FIFO stays open after its bytes, until standard output has shown
  // them, or has shown something else: a producer that waits for its lines
  // to be echoed.
  bool input_fifo_waits_for_echo = false;
  // Run with the file permissions applying to the program as to any user:
  // root's capability to override them is dropped. The program keeps the
  // test's user, so that it can be reached wherever the build tree is.
  bool unprivileged = false;
  std::optional<std::uint64_t> address_space_limit;  // bytes, RLIMIT_AS of the program
  std::optional<std::uint64_t> file_size_limit;      // bytes, RLIMIT_FSIZE of the program
  std::optional<std::uint64_t> descriptor_limit;     // RLIMIT_NOFILE of the program
  // Run in a mount namespace of its own in which /dev is empty, as in a
  // minimal container; needs the right to make one (Right_Not_Given).
  bool without_devices = false;
  // Signals that the program inherits blocked.
  std::vector<int> blocked_signals;
  // A program still running then is killed.
  std::chrono::seconds time_limit{120};
};

struct Run_Result {
  std::string standard_output;
  std::string standard_error;
  // -1 when the program did not exit by itself; on Windows the whole exit
  // code, which for a fault left to the system is the fault's code.
  int exit_status = -1;
  int terminating_signal = 0;  // 0 when it exited
  long peak_resident_kib = 0;  // of the process that was started; 0 when none was reported
  bool timed_out = false;
  std::string start_failure;  // why the program could not be started, if so
};

// Inside a test body write e2e::Run: testing::Test has a Run of its own.
Run_Result Run(const Scratch_Directory& directory, const Run_Options& options = {});

// Why the options cannot be provided here, if they cannot: they need a
// privilege that not every machine grants (a mount namespace, which a chroot
// or a container may refuse even to root; root dropping a capability). A child
// process tries them, so that the answer is the machine's and not a guess.
std::optional<std::string> Right_Not_Given(const Run_Options& options);

// --- Writing expectations -------------------------------------------------

// Expected text is written with LF line ends; this gives the line ends of
// the build under test.
std::string With_Line_Ends(std::string_view lf_text);
// True in the Windows build, whose harness runs the Windows program; cases
// that need what Windows does not have skip themselves with the reason.
bool On_Windows();
// True when the program runs behind LINECOPY_RUNNER.
bool Under_Runner();
// True when the program runs under LINECOPY_EMULATOR: the same platform on
// an emulated processor. What the emulator cannot show skips itself with a
// stated reason.
bool Under_Emulator();
// Why the peak memory of a run is not the program's alone, if it is not:
// an emulator, the tool or the sanitizers share its process.
std::optional<std::string> Peak_Memory_Not_The_Programs();
// Why a limit on the address space cannot apply to the program alone, if it
// cannot, or cannot be set at all.
std::optional<std::string> Address_Space_Not_The_Programs();

using test_support::Escaped;
using test_support::Same_Bytes;
using test_support::Same_Contents;

void PrintTo(const Run_Result& result, std::ostream* out);

// The failure report whose second line is line, with LF line ends.
std::string Report(std::string_view line);

using test_support::Pattern;

// The address sanitizer's allocator aborts the program itself when an
// allocation fails, and cannot start in a small address space.
inline constexpr bool Built_With_Address_Sanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

}  // namespace e2e
