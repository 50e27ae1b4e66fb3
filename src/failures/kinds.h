// The failure kinds of the program. The input-output kinds print with the
// name of the unit that declares them, failures.io_failures, in front.
#pragma once

#include "failures/failure.h"

namespace failures {

inline constexpr Exception_Data Constraint_Error = Kind("CONSTRAINT_ERROR");
inline constexpr Exception_Data Program_Error = Kind("PROGRAM_ERROR");
inline constexpr Exception_Data Storage_Error = Kind("STORAGE_ERROR");

namespace io_failures {

inline constexpr Exception_Data Status_Error = Kind("FAILURES.IO_FAILURES.STATUS_ERROR");
inline constexpr Exception_Data Mode_Error = Kind("FAILURES.IO_FAILURES.MODE_ERROR");
inline constexpr Exception_Data Name_Error = Kind("FAILURES.IO_FAILURES.NAME_ERROR");
inline constexpr Exception_Data Use_Error = Kind("FAILURES.IO_FAILURES.USE_ERROR");
inline constexpr Exception_Data Device_Error = Kind("FAILURES.IO_FAILURES.DEVICE_ERROR");
inline constexpr Exception_Data End_Error = Kind("FAILURES.IO_FAILURES.END_ERROR");

}  // namespace io_failures

// The message of every Storage_Error raised because a heap allocation failed.
inline constexpr std::string_view Heap_Exhausted = "heap exhausted";

}  // namespace failures
