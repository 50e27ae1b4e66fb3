// The faults that aarch64 instructions raise, and the divisions that do not
// fault there. Each instruction is written out where the compiler could
// otherwise choose another one; none of them touches the stack, except
// where losing it is the point.
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>

#include "faulting_code.h"

namespace frame_driver {

namespace {

// An exclusive load must be aligned on every aarch64, whatever the kernel
// lets ordinary loads do. (A load-acquire need not be, where the processor
// has the large-system extensions of v8.4; qemu enforces its alignment all
// the same.)
__attribute__((noinline)) int Misaligned_Exclusive_Load() {
  alignas(8) static const unsigned char bytes[16] = {};
  std::uint32_t loaded;
  asm volatile("ldxr %w0, [%1]" : "=r"(loaded) : "r"(bytes + 1) : "memory");
  return static_cast<int>(loaded);
}

// The system control register of the kernel's exception level.
__attribute__((noinline)) void Kernel_Register_Read() {
  std::uint64_t value;
  asm volatile("mrs %0, sctlr_el1" : "=r"(value));
}

// Masks interrupts, which Linux forbids to user code.
__attribute__((noinline)) void Interrupt_Mask_Write() {
  asm volatile("msr daifset, #2" ::: "memory");
}

__attribute__((noinline)) void Exception_Return() {
  asm volatile("eret" ::: "memory");
}

__attribute__((noinline)) void Illegal_Instruction() {
  asm volatile("udf #0");
}

__attribute__((noinline)) void Breakpoint() {
  asm volatile("brk #0");
}

// Sends itself SIGILL right in front of an instruction that only a higher
// exception level may run: the signal, which no instruction raised, comes
// with that instruction next, and must still be left to the system.
__attribute__((noinline)) void Illegal_Instruction_Sent_Before_A_Privileged_One() {
  register long process asm("x0") = getpid();
  register long signal_number asm("x1") = SIGILL;
  register long call asm("x8") = SYS_kill;
  asm volatile("svc #0\n\tmsr daifset, #2"
               : "+r"(process)
               : "r"(signal_number), "r"(call)
               : "memory");
}

// The one division whose quotient does not fit; aarch64 yields the dividend.
__attribute__((noinline)) int Overflowing_Division() {
  std::int32_t quotient;
  asm volatile("sdiv %w0, %w1, %w2" : "=r"(quotient) : "r"(INT_MIN), "r"(-1));
  return quotient;
}

}  // namespace

__attribute__((noinline)) void Fault_With_The_Stack_Lost() {
  asm volatile("mov sp, %0; mov x29, %0; mov x9, #0; ldr w9, [x9]"
               :
               : "r"(Unreadable_Stack())
               : "x9", "memory");
  __builtin_unreachable();
}

namespace {

const Driver Drivers[] = {
    {"misaligned_load", [] { Misaligned_Exclusive_Load(); }},
    {"kernel_register_read", Kernel_Register_Read},
    {"interrupt_mask_write", Interrupt_Mask_Write},
    {"exception_return", Exception_Return},
    {"illegal_instruction", Illegal_Instruction},
    {"breakpoint", Breakpoint},
    {"overflowing_division", [] { Overflowing_Division(); }},
    {"illegal_instruction_sent_before_a_privileged_one",
     Illegal_Instruction_Sent_Before_A_Privileged_One},
};

}  // namespace

std::span<const Driver> Processor_Fault_Drivers() {
  return Drivers;
}

}  // namespace frame_driver
