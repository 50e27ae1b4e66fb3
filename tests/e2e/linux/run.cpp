// Starting the Linux program under test and collecting what it leaves.
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "fifo_feeder.h"
#include "files.h"
#include "harness.h"
#include "settings.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
using test_support::Write_All;

// Both ends close on exec, so the program sees only what is duplicated onto
// 0, 1, 2.
struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe Make_Pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  return {ends[0], ends[1]};
}

void Close(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// The steps of starting the program, in their order; where the child
// stopped, when it could not start it.
enum Start_Step : int {
  Open_Devices,
  Enter_Directory,
  Set_Up_Streams,
  Hide_Devices,
  Set_Limits,
  Give_Up_Override,
  Execute,
};

constexpr const char* Start_Steps[] = {
    "open /dev/null or /dev/full",
    "enter the scratch directory",
    "set up standard streams",
    "hide the devices in a mount namespace of its own",
    "set the address-space, file-size or descriptor limit",
    "give up the power to pass over file permissions",
    "execute the program",
};
static_assert(std::size(Start_Steps) == Execute + 1, "a text for every step");

struct Start_Error {
  Start_Step step;
  int error_number;
};

// A mount namespace whose /dev is an empty file system, made private first
// so that the empty /dev stays in it.
bool Devices_Hidden() {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/dev", "tmpfs", 0, nullptr) == 0;
}

// For root, drops the capabilities that override file permissions from
// what the next program gets: from the bounding set, which limits what
// root has after exec, and from the inheritable set, which would grant
// them again. Any other user has no such privilege to drop.
bool Give_Up_Permission_Override() {
  if (geteuid() != 0) return true;
  constexpr int Overriding[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, sets) != 0) return false;
  for (const int capability : Overriding) {
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    sets[CAP_TO_INDEX(capability)].inheritable &= ~CAP_TO_MASK(capability);
  }
  return syscall(SYS_capset, &header, sets) == 0;
}

// Runs in the forked child: only system calls from here to exec, and no
// heap allocation, since the child may not use the allocator where the
// test process has threads; so everything it needs is prepared beforehand.
[[noreturn]] void Become_Program(const char* working_directory, const Run_Options& options,
                                 const Pipe& input, const Pipe& output, const Pipe& error,
                                 const Pipe& broken, const char* terminal, int report,
                                 char* const* argv) {
  Start_Step step = Open_Devices;
  auto fail = [&] {
    const Start_Error failure{step, errno};
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
  };
  // The harness ignores SIGPIPE for its own writes; the program must start
  // with the defaults.
  signal(SIGPIPE, SIG_DFL);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : options.blocked_signals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);

  const int null_device = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int null_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int full_device = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (null_device < 0 || null_output < 0 || full_device < 0) fail();
  step = Enter_Directory;
  if (chdir(working_directory) != 0) fail();
  step = Set_Up_Streams;
  int new_input = null_device;
  if (options.standard_input == Standard_Input::Fed) new_input = input.read;
  int new_output = output.write;
  if (options.standard_output == Standard_Output::Full_Device) new_output = full_device;
  if (options.standard_output == Standard_Output::Broken_Pipe) new_output = broken.write;
  if (options.standard_output == Standard_Output::Null_Device) new_output = null_output;
  const int output_flags = options.standard_output == Standard_Output::Appended_To_Input
                               ? O_WRONLY | O_APPEND
                           : options.standard_output == Standard_Output::Read_Write_On_Input
                               ? O_RDWR
                               : O_WRONLY | O_CREAT | O_TRUNC;
  if (options.standard_output == Standard_Output::Appended_To_Input ||
      options.standard_output == Standard_Output::Read_Write_On_Input) {
    new_output = open(Input_Name.data(), output_flags | O_CLOEXEC);
  } else if (options.standard_output == Standard_Output::Onto_Output) {
    new_output = open(Output_Name.data(), output_flags | O_CLOEXEC, 0644);
  } else if (options.standard_output == Standard_Output::Own_File) {
    new_output = open(Standard_Output_Name.data(), output_flags | O_CLOEXEC, 0644);
  } else if (options.standard_output == Standard_Output::Terminal_Read_As_Input) {
    // Output processing off, so that the lines read back as they were
    // written, and echo off, so that what is typed is not shown again:
    // standard output holds the program's bytes alone.
    new_output = open(terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (new_output < 0 || tcgetattr(new_output, &settings) != 0) fail();
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(new_output, TCSANOW, &settings) != 0) fail();
  }
  if (new_output < 0) fail();
  if (dup2(new_input, 0) < 0 || dup2(new_output, 1) < 0 || dup2(error.write, 2) < 0) fail();
  if (options.standard_input == Standard_Input::Closed) close(0);
  if (options.standard_output == Standard_Output::Closed) close(1);
  if (options.standard_error == Standard_Error::Closed) close(2);
  // Whatever the test process inherited stays out of the program.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  step = Hide_Devices;
  if (options.without_devices && !Devices_Hidden()) fail();
  step = Set_Limits;
  if (options.address_space_limit) {
    const auto bytes = static_cast<rlim_t>(*options.address_space_limit);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) fail();
  }
  if (options.file_size_limit) {
    const auto bytes = static_cast<rlim_t>(*options.file_size_limit);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail();
  }
  if (options.descriptor_limit) {
    const auto count = static_cast<rlim_t>(*options.descriptor_limit);
    const rlimit limit{count, count};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) fail();
  }
  step = Give_Up_Override;
  if (options.unprivileged && !Give_Up_Permission_Override()) fail();
  step = Execute;
  execvp(argv[0], argv);
  fail();
  _exit(127);  // fail does not return
}

// The terminal's controlling end, and the name of the end that the program
// is given.
struct Terminal {
  int controlling = -1;
  std::string name;
};

Terminal Make_Terminal() {
  Terminal terminal;
  terminal.controlling = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (terminal.controlling < 0 || grantpt(terminal.controlling) != 0 ||
      unlockpt(terminal.controlling) != 0 ||
      ptsname_r(terminal.controlling, name, sizeof name) != 0) {
    throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
  }
  terminal.name = name;
  return terminal;
}

// Reads what is there; false at the end of the pipe, or once a terminal
// has no program left on it.
bool Read_Available(int descriptor, std::string& into) {
  char block[65536];
  for (;;) {
    const ssize_t got = read(descriptor, block, sizeof block);
    if (got > 0) {
      into.append(block, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

void Record_Status(int status, Run_Result& result) {
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.terminating_signal = WTERMSIG(status);
}

// Whether a producer that waits for its bytes to be echoed on standard
// output waits no longer: they all came, or what came is not them, which
// nothing shown later can repair. A wrong copy thus ends at once, not at the
// time limit.
bool Echo_Ended(std::string_view fed, std::string_view shown) {
  return shown.size() >= fed.size() || !fed.starts_with(shown);
}

// qemu's user mode, unlike a processor, says on the program's standard
// error that a signal ended the program: "qemu: uncaught target signal 4
// (Illegal instruction) - core dumped". That line is the emulator's.
void Drop_Emulator_Notice(std::string& standard_error) {
  constexpr std::string_view Notice = "qemu: uncaught target signal ";
  const std::size_t start = standard_error.rfind(Notice);
  if (start == std::string::npos || !standard_error.ends_with('\n')) return;
  if (standard_error.find('\n', start) != standard_error.size() - 1) return;
  standard_error.erase(start);
}

}  // namespace

Run_Result Run(const Scratch_Directory& directory, const Run_Options& options) {
  Run_Result result;
  const std::string program = Environment("LINECOPY_PROGRAM");
  if (program.empty()) {
    result.start_failure = "LINECOPY_PROGRAM is not set";
    ADD_FAILURE() << result.start_failure;
    return result;
  }
  std::vector<std::string> words = Split_At_Blanks(Environment("LINECOPY_RUNNER"));
  const std::vector<std::string> emulator = Split_At_Blanks(Environment("LINECOPY_EMULATOR"));
  words.insert(words.end(), emulator.begin(), emulator.end());
  words.push_back(program);
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The harness's own writes to a reader that has closed must fail, not kill
  // it.
  signal(SIGPIPE, SIG_IGN);
  Pipe input = Make_Pipe();
  Pipe output = Make_Pipe();
  Pipe error = Make_Pipe();
  Pipe broken = Make_Pipe();
  Close(broken.read);
  Pipe report = Make_Pipe();
  const std::filesystem::path working_directory =
      options.working_directory.value_or(directory.Path());
  const bool on_terminal = options.standard_output == Standard_Output::Terminal_Read_As_Input;
  if (options.input_fifo_bytes) test_support::Make_Fifo(directory.Path_Of(Input_Name));
  Terminal terminal;
  if (on_terminal) {
    terminal = Make_Terminal();
    std::filesystem::create_symlink(terminal.name, working_directory / Input_Name);
  }

  const pid_t child = fork();
  if (child == 0) {
    Become_Program(working_directory.c_str(), options, input, output, error, broken,
                   terminal.name.c_str(), report.write, argv.data());
  }
  Close(input.read);
  Close(output.write);
  Close(error.write);
  Close(broken.write);
  Close(report.write);
  if (child < 0) {
    result.start_failure = std::string("fork: ") + std::strerror(errno);
  } else {
    Start_Error failure{};
    if (read(report.read, &failure, sizeof failure) == sizeof failure) {
      result.start_failure = std::string("cannot ") + Start_Steps[failure.step] + ": " +
                             std::strerror(failure.error_number);
    }
  }
  Close(report.read);
  if (!result.start_failure.empty()) {
    if (child > 0) waitpid(child, nullptr, 0);
    Close(input.write);
    Close(output.read);
    Close(error.read);
    Close(terminal.controlling);
    ADD_FAILURE() << result.start_failure;
    return result;
  }
  // What the program writes to a terminal arrives at its controlling end.
  const int shown = on_terminal ? terminal.controlling : output.read;

  std::atomic<bool> echoed = false;
  std::thread input_feeder([&] {
    if (options.standard_input == Standard_Input::Fed) {
      Write_All(input.write, options.standard_input_bytes);
    }
    Close(input.write);
    if (on_terminal) {
      constexpr char End_Of_Input_Key = 4;  // Ctrl-D at the start of a line
      Write_All(terminal.controlling, options.typed_at_terminal + End_Of_Input_Key);
    }
  });
  std::optional<test_support::Fifo_Feeder> fifo_feeder;
  if (options.input_fifo_bytes) {
    fifo_feeder.emplace(directory.Path_Of(Input_Name), *options.input_fifo_bytes,
                        options.input_fifo_waits_for_echo ? &echoed : nullptr);
  }

  fcntl(shown, F_SETFL, O_NONBLOCK);
  fcntl(error.read, F_SETFL, O_NONBLOCK);
  pollfd streams[2] = {{shown, POLLIN, 0}, {error.read, POLLIN, 0}};
  std::string* captured[2] = {&result.standard_output, &result.standard_error};
  const Clock::time_point deadline = Clock::now() + options.time_limit;
  bool reaped = false;
  for (;;) {
    // Once the program has ended, a descendant that inherited its streams
    // (an emulator's server, say) must not block the run: what remains is
    // read only while more keeps arriving.
    const int ready = poll(streams, 2, reaped ? 200 : 20);
    if (ready == 0 && reaped) break;
    for (int index = 0; index < 2; ++index) {
      if (streams[index].revents != 0 && !Read_Available(streams[index].fd, *captured[index])) {
        streams[index].fd = -1;
      }
    }
    if (options.input_fifo_bytes) {
      echoed = Echo_Ended(*options.input_fifo_bytes, result.standard_output);
    }
    if (!reaped) {
      int status = 0;
      rusage usage{};
      if (wait4(child, &status, WNOHANG, &usage) == child) {
        reaped = true;
        Record_Status(status, result);
        result.peak_resident_kib = usage.ru_maxrss;
      } else if (Clock::now() > deadline) {
        kill(child, SIGKILL);
        result.timed_out = true;
        wait4(child, &status, 0, &usage);
        reaped = true;
        Record_Status(status, result);
        result.peak_resident_kib = usage.ru_maxrss;
      }
    }
    if (streams[0].fd < 0 && streams[1].fd < 0 && reaped) break;
  }
  fifo_feeder.reset();
  if (result.terminating_signal != 0 && Under_Emulator()) {
    Drop_Emulator_Notice(result.standard_error);
  }
  input_feeder.join();
  Close(output.read);
  Close(error.read);
  Close(terminal.controlling);
  if (options.standard_output == Standard_Output::Own_File) {
    result.standard_output =
        test_support::Read_File(working_directory / Standard_Output_Name).value_or("");
  }
  return result;
}

std::optional<std::string> Right_Not_Given(const Run_Options& options) {
  if (!options.without_devices && !options.unprivileged) return std::nullopt;
  Pipe report = Make_Pipe();
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    bool refused = false;
    Start_Error failure{};
    if (options.without_devices && !Devices_Hidden()) {
      refused = true;
      failure = {Hide_Devices, errno};
    } else if (options.unprivileged && !Give_Up_Permission_Override()) {
      refused = true;
      failure = {Give_Up_Override, errno};
    }
    if (refused) (void)!write(report.write, &failure, sizeof failure);
    _exit(0);
  }
  Close(report.write);
  Start_Error failure{};
  const bool refused = read(report.read, &failure, sizeof failure) == sizeof failure;
  Close(report.read);
  waitpid(child, nullptr, 0);
  if (!refused) return std::nullopt;
  return std::string("the machine does not let the run ") + Start_Steps[failure.step] + ": " +
         std::strerror(failure.error_number);
}

bool On_Windows() {
  return false;
}

std::string_view Line_End() {
  return "\n";
}

std::optional<std::string> Address_Space_Not_The_Programs() {
  if (Under_Runner()) {
    return "behind the runner, the limit holds the runner too, which needs far more address "
           "space than the program";
  }
  if (const std::string tool = Environment("LINECOPY_TOOL"); !tool.empty()) {
    return "the limit holds " + tool + " too, which cannot start in so small an address space";
  }
  if (Built_With_Address_Sanitizer)
    return "the address sanitizer cannot start in a small address space";
  // qemu's user mode applies the limit to itself and does not pass it on to
  // the program it runs, which then never runs out.
  if (Under_Emulator()) return "the emulator does not hold the program to an address-space limit";
  return std::nullopt;
}

}  // namespace e2e
