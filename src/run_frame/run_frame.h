// The run frame owns the process: start-up before the driver, shutdown
// after it, and the report of any failure that nothing handled.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "failures/failure.h"
#include "platform/platform.h"

namespace linecopy {

// The driver, called once between start-up and shutdown. Each program that
// links the run frame supplies it.
void main();

}  // namespace linecopy

namespace run_frame {

// --- Start-up and shutdown ------------------------------------------------

// The call stack that start-up, the driver and shutdown run on; the build
// sets its size.
inline constexpr std::size_t Driver_Stack_Size = LINECOPY_DRIVER_STACK_SIZE;

// Each does its work at most once per process.
void program_init();
void program_final();
// The once-guarded entry to the program-end finalization; may raise
// Program_Error when closing a file fails.
void standard_library_final();
void finalize_library();
// Whether the program-end closing is closing the open files or raising
// the failure of a close.
bool Closing_Under_Way();
// The message of the Program_Error that a close failing in the program-end
// closing becomes.
inline constexpr std::string_view Failed_Closing = "finalize/adjust raised exception";

// --- Failure report -------------------------------------------------------

[[noreturn]] void Unhandled_Except_Handler(const failures::Exception_Occurrence& failure);
[[noreturn]] void Last_Chance_Handler(const failures::Exception_Occurrence& failure);
void To_Stderr(std::string_view text);
void To_Stderr(char byte);
// The end of every report: the process ends with status 1, through
// OS_Exit, the platform's normal exit, which flushes every stream still
// open (one behind a close that failed) and runs the exit handlers.
[[noreturn]] void Unhandled_Terminate();
[[noreturn]] void OS_Exit(int status);

// --- Processor faults -----------------------------------------------------

// The failure that a processor fault becomes, on every platform; empty for a
// fault that is left to the platform. Named after the structured exceptions of
// Windows, whose fault codes it maps: the Linux side translates its signals
// into those codes first.
std::optional<failures::Exception_Occurrence> Map_SEH(const platform::Fault& fault);
// The fault handler. The failure that the fault becomes propagates from the
// faulting instruction where exit allows; otherwise, or when the fault arrives
// while another one is propagating (from the unwinder, the allocation of the
// failure, the frames' clean-up actions), the first fault's failure is reported
// from here. A fault in the program-end closing is reported as a close that
// failed there, and a fault while a report is being written ends the process
// with what has been written. Returns for a fault that nothing maps.
void Handle_Fault(const platform::Fault& fault, platform::Fault_Exit exit);
// Whether the report of a failure is being written or the process is
// ending after it: nothing more can be reported then.
bool Report_Under_Way();

}  // namespace run_frame
