#include "edge_drivers.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "failures/kinds.h"
#include "heap_exhaustion.h"
#include "made_file.h"
#include "plain_faults.h"
#include "platform/platform.h"
#include "text_files/line.h"
#include "text_files/text_file.h"
#include "text_lines.h"

namespace frame_driver {

namespace {

using namespace failures;

constexpr std::size_t Page = 4096;

const char* Made_File_Name() {
  const char* name = std::getenv("RUN_FRAME_FILE");
  if (name == nullptr) std::abort();
  return name;
}

// The closing's close of the made file faults, once or every time, by a
// call through a null pointer from inside the C library's flush or close:
// what the C library does for the stream then is all that stands between
// its buffer and the file. The stream is one of the C library's own, with
// the callbacks below instead of its system calls.
enum class Faulting_Step : unsigned char { Write, Close };

struct Faulting_Stream {
  int descriptor;
  Faulting_Step step;
  bool every_time = false;
  bool faulted = false;
};

void Fault_When_Due(Faulting_Stream& stream, Faulting_Step step) {
  if (stream.step != step || (stream.faulted && !stream.every_time)) return;
  stream.faulted = true;
  Call(0);
}

ssize_t Write_Or_Fault(void* cookie, const char* bytes, std::size_t size) {
  auto& stream = *static_cast<Faulting_Stream*>(cookie);
  Fault_When_Due(stream, Faulting_Step::Write);
  return write(stream.descriptor, bytes, size);
}

int Close_Or_Fault(void* cookie) {
  auto& stream = *static_cast<Faulting_Stream*>(cookie);
  Fault_When_Due(stream, Faulting_Step::Close);
  return close(stream.descriptor);
}

Faulting_Stream faulting_stream{-1, Faulting_Step::Write};

// The made file, open, with its two lines in the buffer of a stream that
// faults at the given step, once or every time.
void Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step step, bool every_time = false) {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, Made_File_Name());
  faulting_stream = {fileno(file->stream), step, every_time};
  cookie_io_functions_t functions{};
  functions.write = Write_Or_Fault;
  functions.close = Close_Or_Fault;
  std::FILE* stream = fopencookie(&faulting_stream, "w", functions);
  if (stream == nullptr) std::abort();
  platform::Use_From_One_Thread(stream);
  file->stream = stream;
  test_support::Put_Text_Line(file, "first line");
  test_support::Put_Text_Line(file, "second line");
}

// Gives the stream a buffer whose first writable bytes are writable and
// the rest, up to a page boundary and one page more, read-only; above it an
// unreadable page, so that a fault there lies below no readable memory. A
// copy into the buffer that runs past writable bytes faults inside the C
// library, after part of it was copied.
void Buffer_Writable_For(text_files::Text_File file, std::size_t writable) {
  void* pages = mmap(nullptr, 3 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED || writable > Page) std::abort();
  char* const read_only = static_cast<char*>(pages) + Page;
  if (std::setvbuf(file->stream, read_only - writable, _IOFBF, writable + Page) != 0 ||
      mprotect(read_only, Page, PROT_READ) != 0 ||
      mprotect(read_only + Page, Page, PROT_NONE) != 0) {
    std::abort();
  }
}

// The made file holds its two lines and then receives a line whose single
// write overruns the buffer's writable page.
void Fault_In_Fwrite_After_Part_Of_The_Line() {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, Made_File_Name());
  Buffer_Writable_For(file, Page);
  test_support::Put_Text_Line(file, "first line");
  test_support::Put_Text_Line(file, "second line");
  const std::string long_line(Page + Page / 2, 'x');
  test_support::Put_Text_Line(file, long_line);
}

// "first", then a line of 1,000 bytes, which takes two writes: its
// first 488 bytes, then the last 512 with the terminator. The buffer holds
// the first line, the first write and 100 bytes of the second, which then
// faults; "third" is never written.
void Fault_In_The_Second_Write_Of_A_Long_Line() {
  text_files::Text_File file = nullptr;
  text_files::Create(file, text_files::File_Mode::Out_File, Made_File_Name());
  Buffer_Writable_For(file, std::string_view("first\n").size() + 488 + 100);
  test_support::Put_Text_Line(file, "first");
  test_support::Put_Text_Line(file, std::string(1000, 'x'));
  test_support::Put_Text_Line(file, "third");
}

// A line longer than a line's initial buffer, read after the heap's
// bookkeeping went unreadable: the allocation that grows the line's buffer
// faults inside the C library. The made file comes after the input,
// as output.txt does, so that the closing closes it first.
void Fault_In_Malloc_While_The_Line_Grows() {
  const char* const input_name = "long_line.txt";
  const std::string input = "short\n" + std::string(2 * text_files::First_Capacity, 'y') + "\n";
  std::FILE* input_file = std::fopen(input_name, "w");
  if (input_file == nullptr ||
      std::fwrite(input.data(), 1, input.size(), input_file) != input.size() ||
      std::fclose(input_file) != 0) {
    std::abort();
  }
  text_files::Text_File file = nullptr;
  text_files::Open(file, text_files::File_Mode::In_File, input_name);
  text_files::Line line;
  // The streams' buffers are allocated before the heap is corrupted.
  text_files::Get_Line(file, line);
  Write_Lines_To_Made_File();
  Make_The_Heap_Unreadable();
  text_files::Get_Line(file, line);
}

// A clean-up action that faults while the failure of a first fault leaves
// its frame.
struct Faults_When_Left {
  Faults_When_Left() = default;
  Faults_When_Left(const Faults_When_Left&) = delete;
  Faults_When_Left& operator=(const Faults_When_Left&) = delete;
  ~Faults_When_Left() { Load_From(Below_Readable_Page(4)); }
};

void Fault_In_A_Clean_Up_Action_While_A_Fault_Unwinds() {
  const Faults_When_Left faults_when_left;
  Load_From(nullptr);
}

[[noreturn]] void Raise_Through_A_Function_That_Must_Not_Throw() noexcept {
  Raise_Exception(io_failures::Device_Error, "raised where nothing may be thrown");
}

// A mapping of an empty file: a load from it finds no page behind the end
// of the file, which is a bus error of its own code, BUS_ADRERR.
void Load_Past_The_End_Of_A_Mapped_File() {
  const int descriptor = open("empty.map", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0) std::abort();
  void* page = mmap(nullptr, Page, PROT_READ, MAP_SHARED, descriptor, 0);
  if (page == MAP_FAILED) std::abort();
  Load_From(static_cast<const volatile int*>(page));
}

// No processor of the program's raises a SIGSEGV of a code other than
// those of an unmapped or a refused page, so it is queued as the kernel
// would deliver one, with such a code (SEGV_BNDERR, that of a bounds
// check): the handler leaves it to the system, and the system, for a
// signal that no instruction raised, lets the driver go on.
void Segmentation_Fault_Of_Another_Code() {
  siginfo_t info{};
  info.si_signo = SIGSEGV;
  info.si_code = 3;
  if (syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGSEGV, &info) != 0) std::abort();
}

// Each level leaves the C library's formatting less stack than the level
// before it, and itself uses less than that formatting does, so the
// stack runs out inside the C library's code.
__attribute__((noinline)) void Format_Deeper(unsigned depth) {
  char text[32];
  std::snprintf(text, sizeof text, "%u %g", depth, 1.5);
  // Deeper than any stack, but not without end.
  if (depth == std::numeric_limits<unsigned>::max()) return;
  Format_Deeper(depth + 1);
  // Keeps the call from becoming a jump.
  asm volatile("" : : "r"(text) : "memory");
}

long Resident_KiB() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) std::abort();
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A line of 64 MiB from a FIFO, then a short one: the buffer of the long
// one is not retained for the rest of the copy.
void Read_A_Long_Line_Then_A_Short_One() {
  const char* const fifo = "lines.fifo";
  if (mkfifo(fifo, 0600) != 0) std::abort();
  const pid_t writer = fork();
  if (writer == 0) {
    const int descriptor = open(fifo, O_WRONLY);
    const std::string lines = std::string(std::size_t{64} << 20, 'z') + "\nshort\n";
    for (std::size_t at = 0; descriptor >= 0 && at < lines.size();) {
      const ssize_t written = write(descriptor, lines.data() + at, lines.size() - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  text_files::Text_File file = nullptr;
  text_files::Open(file, text_files::File_Mode::In_File, fifo);
  text_files::Line line;
  text_files::Get_Line(file, line);
  text_files::Get_Line(file, line);
  const long resident = Resident_KiB();
  waitpid(writer, nullptr, 0);
  constexpr long Most_Resident_KiB = 16L * 1024;
  if (resident > Most_Resident_KiB) {
    Raise_Exception(Program_Error,
                    "resident after the long line, KiB: " + std::to_string(resident));
  }
}

// The guard page of the signal stack, found from the stack that the system
// itself reports delivering signals on: its lowest page, which a handler
// that overflowed the stack would hit while still on it. The page must be
// mapped, since an unmapped one could be reused by the next mapping (the
// driver's stack, say), and a read of it must fault. A mapping requested at
// exactly that address lands there only where the page is unmapped (an
// emulator may map it elsewhere instead of refusing it).
//
// Found in a frame of its own, which returns before the fault: a frame that
// the fault unwinds would keep the sanitizer's redzones around its locals
// poisoned, and the sanitizer would hit them in its own next call.
__attribute__((noinline)) const volatile int* Held_Bottom_Of_The_Signal_Stack() {
  stack_t signal_stack{};
  if (sigaltstack(nullptr, &signal_stack) != 0 || signal_stack.ss_flags != 0) std::abort();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* const bottom = signal_stack.ss_sp;
  void* const taken =
      mmap(bottom, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (taken == bottom) {
    Raise_Exception(Program_Error, "nothing is mapped at the bottom of the signal stack");
  }
  if (taken != MAP_FAILED) munmap(taken, page);
  return static_cast<const volatile int*>(bottom);
}

const Driver Drivers[] = {
    {"memory_after_a_long_line", Read_A_Long_Line_Then_A_Short_One},
    {"read_the_bottom_of_the_signal_stack", [] { Load_From(Held_Bottom_Of_The_Signal_Stack()); }},
    {"closing_flush_faults_after_raise",
     [] {
       Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step::Write);
       Raise_Exception(io_failures::Device_Error, "first");
     }},
    {"closing_flush_faults_after_c_library_fault",
     [] {
       Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step::Write);
       Write_From_Unreadable_Memory();
     }},
    {"closing_flush_faults_every_time_after_raise",
     [] {
       Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step::Write, true);
       Raise_Exception(io_failures::Device_Error, "first");
     }},
    {"closing_close_faults_after_raise",
     [] {
       Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step::Close);
       Raise_Exception(io_failures::Device_Error, "first");
     }},
    {"closing_flush_faults_at_normal_end",
     [] { Write_Lines_Through_A_Stream_That_Faults_At(Faulting_Step::Write); }},
    {"fwrite_faults_after_part_of_the_line", Fault_In_Fwrite_After_Part_Of_The_Line},
    {"second_write_of_a_long_line_faults", Fault_In_The_Second_Write_Of_A_Long_Line},
    {"malloc_faults_while_the_line_grows", Fault_In_Malloc_While_The_Line_Grows},
    {"clean_up_faults_while_a_fault_unwinds", Fault_In_A_Clean_Up_Action_While_A_Fault_Unwinds},
    {"terminate", [] { std::terminate(); }},
    {"raise_through_noexcept", [] { Raise_Through_A_Function_That_Must_Not_Throw(); }},
    {"bus_error_past_a_mapped_file", Load_Past_The_End_Of_A_Mapped_File},
    {"segmentation_fault_of_another_code", Segmentation_Fault_Of_Another_Code},
    {"stack_overflow_in_the_c_library", [] { Format_Deeper(0U); }},
};

}  // namespace

std::span<const Driver> Edge_Drivers() {
  return Drivers;
}

void Refuse_Process_Vm_Readv() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_readv, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::abort();
  }
}

}  // namespace frame_driver
