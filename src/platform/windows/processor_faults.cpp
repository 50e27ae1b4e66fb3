// Processor faults arrive as structured exceptions. A vectored handler sees
// each one first; it cannot throw itself, so it makes the faulting thread
// resume as if the faulting instruction had called a function that propagates
// the fault: an exception thrown from there unwinds through the faulting frame
// like one thrown by a call made there.
//
// After a fault inside the C runtime, its streams and heap keep to the
// handler's contract in platform.h because they acquire their locks, which the
// thread that holds them may acquire again, so nothing waits there; and no
// process can send a structured exception to another.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/platform.h"

// The function that the faulting thread resumes in. Its unwind information
// describes a machine frame, as the system's own exception dispatcher does,
// so that the unwinder finds the faulting frame's instruction and stack
// pointer exactly as they were, however that stack pointer was aligned.
extern "C" void platform_fault_trampoline();
extern "C" void platform_deliver_pending_fault();

asm(R"(
    .text
    .p2align 4
    .def platform_fault_trampoline; .scl 2; .type 32; .endef
    .seh_proc platform_fault_trampoline
platform_fault_trampoline:
    .seh_pushframe
    subq $32, %rsp
    .seh_stackalloc 32
    .seh_endprologue
    call platform_deliver_pending_fault
    ud2
    .seh_endproc
)");

namespace platform {

namespace {

using enum Fault_Code;

// The codes that go to the handler; every other exception, those of C++
// throws included, takes its course.
constexpr Fault_Code Handled_Codes[] = {
    Datatype_Misalignment,  Single_Step,           Access_Violation,       Noncontinuable_Exception,
    Invalid_Disposition,    Array_Bounds_Exceeded, Integer_Divide_By_Zero, Integer_Overflow,
    Privileged_Instruction, Stack_Overflow,
};

// Stack that a stack overflow leaves for propagating the fault and for the
// unwinder that the exception thrown then starts.
constexpr ULONG Stack_Overflow_Guarantee = 128 * 1024;
constexpr ULONG_PTR Page_Size = 4096;

// The layout that the unwinder expects of a machine frame.
struct Machine_Frame {
  DWORD64 rip;
  DWORD64 cs;
  DWORD64 eflags;
  DWORD64 rsp;
  DWORD64 ss;
};

Fault_Handler fault_handler = nullptr;
DWORD catching_thread = 0;
Fault pending_fault{};
EXCEPTION_RECORD pending_record{};
bool leaving_to_platform = false;

bool Is_Handled(DWORD code) {
  return std::ranges::find(Handled_Codes, static_cast<Fault_Code>(code)) != std::end(Handled_Codes);
}

Fault Describe(const EXCEPTION_RECORD& record) {
  const auto code = static_cast<Fault_Code>(record.ExceptionCode);
  // The second parameter of an access violation is the data address.
  if (code == Access_Violation && record.NumberParameters >= 2) {
    return {code, static_cast<std::uintptr_t>(record.ExceptionInformation[1])};
  }
  return {code};
}

LONG CALLBACK On_Exception(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (leaving_to_platform || GetCurrentThreadId() != catching_thread ||
      !Is_Handled(record.ExceptionCode)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  pending_fault = Describe(record);
  pending_record = record;

  CONTEXT& context = *exception->ContextRecord;
  auto* frame =
      reinterpret_cast<Machine_Frame*>((context.Rsp - sizeof(Machine_Frame)) & ~DWORD64{15});
  // The unwinder takes an instruction address in a frame for a return
  // address and looks for the instruction in front of it. One byte further
  // on, it finds the faulting instruction itself, and with it the clean-up
  // actions that cover it.
  *frame = {context.Rip + 1, context.SegCs, context.EFlags, context.Rsp, context.SegSs};
  context.Rsp = reinterpret_cast<DWORD64>(frame);
  context.Rip = reinterpret_cast<DWORD64>(&platform_fault_trampoline);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The system keeps the stack of SetThreadStackGuarantee free by raising the
// stack overflow when the guard page that the stack grows through comes near
// the end. Where the whole stack is committed at start and only its last pages
// are watched (as under wine), there is no such guard page, and the overflow
// comes with hardly any stack left; a guard page just above the guaranteed
// stack makes the stack grow through guard pages for its last stretch. Where
// that part of the stack is still only reserved, as on Windows itself, the
// protection cannot be set and the system's own guard page does the work.
bool Guarantee_Stack_For_Overflow() {
  ULONG guarantee = Stack_Overflow_Guarantee;
  if (SetThreadStackGuarantee(&guarantee) == 0) return false;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  DWORD previous = 0;
  VirtualProtect(reinterpret_cast<void*>(low + Page_Size + Stack_Overflow_Guarantee + Page_Size),
                 Page_Size, PAGE_READWRITE | PAGE_GUARD, &previous);
  return true;
}

}  // namespace

std::optional<Set_Up_Failure> Catch_Processor_Faults(Fault_Handler handler) {
  fault_handler = handler;
  catching_thread = GetCurrentThreadId();
  // It fails only for a guarantee larger than the thread's stack can hold.
  if (!Guarantee_Stack_For_Overflow()) {
    return Set_Up_Failure{.step = "SetThreadStackGuarantee", .error_number = EINVAL};
  }
  // The handler's entry in the system's list is all that it allocates.
  if (AddVectoredExceptionHandler(1, On_Exception) == nullptr) {
    return Set_Up_Failure{.no_memory = true};
  }
  return std::nullopt;
}

}  // namespace platform

// The system's unwinder takes code without unwind information for a function
// that has not touched the stack, whose return address the stack pointer points
// at, so a fault there (a call through a null pointer, or into data) is
// propagated from where it happened like any other.
//
// A handler that returns leaves the fault to the platform: it is raised once
// more, past the vectored handler, and ends the process the system's way.
extern "C" void platform_deliver_pending_fault() {
  using namespace platform;
  fault_handler(pending_fault, Fault_Exit::Unwind);
  leaving_to_platform = true;
  RaiseException(pending_record.ExceptionCode,
                 pending_record.ExceptionFlags | EXCEPTION_NONCONTINUABLE,
                 pending_record.NumberParameters, pending_record.ExceptionInformation);
}
