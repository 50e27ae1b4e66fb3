// The run frame owns the process: start-up before the driver, shutdown
// after it, and the report of any failure that nothing handled.
#pragma once

#include <string_view>

#include "failures/failure.h"

namespace linecopy {

// The driver, called once between start-up and shutdown. Each program that
// links the run frame supplies it.
void main();

}  // namespace linecopy

namespace run_frame {

// --- Start-up and shutdown ------------------------------------------------

extern bool is_elaborated;
extern bool runtime_finalized;
extern void (*finalize_library_objects)();
extern bool library_exception_set;
extern int exit_status;

// Each does its work at most once per process.
void program_init();
void program_final();
// The once-guarded entry to the program-end finalization; may raise
// Program_Error when closing a file fails.
void standard_library_final();
void finalize_library();

// --- Failure report -------------------------------------------------------

[[noreturn]] void Unhandled_Except_Handler(const failures::Exception_Occurrence& failure);
[[noreturn]] void Last_Chance_Handler(const failures::Exception_Occurrence& failure);
void To_Stderr(std::string_view text);
void To_Stderr(char byte);
[[noreturn]] void Unhandled_Terminate();
[[noreturn]] void OS_Exit(int status);

}  // namespace run_frame
