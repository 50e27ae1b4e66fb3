#include "x86/forged_frames.h"

#include <cstdint>

#include "made_file.h"

// Neither function has unwind information. The first pushes its argument
// and faults; the second puts its argument over its return address and
// jumps to null.
extern "C" [[noreturn]] void frame_driver_fault_under(std::uintptr_t word);
extern "C" [[noreturn]] void frame_driver_jump_to_null_over(std::uintptr_t word);

#if defined(__x86_64__)
asm(R"(
    .text
    .globl frame_driver_fault_under
    .type frame_driver_fault_under, @function
frame_driver_fault_under:
    pushq %rdi
    xorl %eax, %eax
    movl (%rax), %eax
    .size frame_driver_fault_under, .-frame_driver_fault_under
    .globl frame_driver_jump_to_null_over
    .type frame_driver_jump_to_null_over, @function
frame_driver_jump_to_null_over:
    movq %rdi, (%rsp)
    xorl %eax, %eax
    jmp *%rax
    .size frame_driver_jump_to_null_over, .-frame_driver_jump_to_null_over
)");
#else
asm(R"(
    .text
    .globl frame_driver_fault_under
    .type frame_driver_fault_under, @function
frame_driver_fault_under:
    movl 4(%esp), %eax
    pushl %eax
    xorl %eax, %eax
    movl (%eax), %eax
    .size frame_driver_fault_under, .-frame_driver_fault_under
    .globl frame_driver_jump_to_null_over
    .type frame_driver_jump_to_null_over, @function
frame_driver_jump_to_null_over:
    movl 4(%esp), %eax
    movl %eax, (%esp)
    xorl %eax, %eax
    jmp *%eax
    .size frame_driver_jump_to_null_over, .-frame_driver_jump_to_null_over
)");
#endif

namespace frame_driver {

namespace {

std::uintptr_t return_address = 0;

__attribute__((noinline)) void Take_Return_Address() {
  return_address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

// A code address inside a frame that must not throw: an unwinder that took
// it for the caller's would end the program in terminate.
__attribute__((noinline)) std::uintptr_t Address_In_A_Frame_That_Must_Not_Throw() noexcept {
  Take_Return_Address();
  return return_address;
}

const volatile std::uintptr_t not_code = 0x5A5A5A5A;

const Driver Drivers[] = {
    {"fault_under_a_code_address",
     [] {
       Write_Lines_To_Made_File();
       frame_driver_fault_under(Address_In_A_Frame_That_Must_Not_Throw());
     }},
    {"jump_to_null_over_null",
     [] {
       Write_Lines_To_Made_File();
       frame_driver_jump_to_null_over(0);
     }},
    {"jump_to_null_over_a_word_that_is_no_code",
     [] {
       Write_Lines_To_Made_File();
       frame_driver_jump_to_null_over(reinterpret_cast<std::uintptr_t>(&not_code));
     }},
};

}  // namespace

std::span<const Driver> Forged_Frame_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
