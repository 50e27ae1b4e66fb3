// Starting the Windows program under test and collecting what it leaves:
// CreateProcessW with the three standard handles given, anonymous pipes for
// what is fed and what is captured. Only the program's own ends of them are
// inheritable, so that it gets nothing else of the harness.
#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "files.h"
#include "harness.h"
#include "settings.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Close() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

SECURITY_ATTRIBUTES Inherited() {
  return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

struct Pipe {
  Handle read;
  Handle write;
};

// The end that the program is given is inherited; the harness's own is not.
Pipe Make_Pipe(bool program_reads) {
  SECURITY_ATTRIBUTES inherited = Inherited();
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherited, 0)) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "pipe");
  }
  SetHandleInformation(program_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
  return {Handle(read), Handle(write)};
}

// A file or a device, opened for the program to inherit, as a command
// prompt's redirection opens it.
Handle Open_For_Program(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherited = Inherited();
  return Handle(CreateFileW(path.c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::wstring Wide(std::string_view utf_8) {
  return fs::path(std::u8string(utf_8.begin(), utf_8.end())).wstring();
}

// Quoted so that the program's C runtime splits the line into the very
// arguments given.
void Append_Argument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (auto at = argument.begin();; ++at) {
    std::size_t backslashes = 0;
    for (; at != argument.end() && *at == L'\\'; ++at) ++backslashes;
    if (at == argument.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*at == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *at;
  }
  line += L'"';
}

// What the harness cannot set up for a Windows program, if the options ask
// for any of it.
const char* Not_On_Windows(const Run_Options& options) {
  if (options.standard_output == Standard_Output::Full_Device) return "a device always full";
  if (options.standard_output == Standard_Output::Terminal_Read_As_Input) return "a terminal";
  if (options.input_fifo_bytes) return "a FIFO";
  if (options.unprivileged) return "a run without the power to pass over file permissions";
  if (options.address_space_limit || options.file_size_limit || options.descriptor_limit) {
    return "a limit on the process";
  }
  if (options.without_devices) return "a run without devices";
  if (!options.blocked_signals.empty()) return "blocked signals";
  return nullptr;
}

std::thread Collect(HANDLE from, std::string& into) {
  return std::thread([from, &into] {
    char block[65536];
    DWORD got = 0;
    while (ReadFile(from, block, sizeof block, &got, nullptr) && got > 0) into.append(block, got);
  });
}

// wine now and then refuses to create a process on a busy machine
// (ERROR_INTERNAL_ERROR) and creates it at the next try. A refused start
// leaves no process behind, so a second try cannot run the program twice;
// once a process exists, whatever becomes of it is the program's outcome
// and it is never started again.
constexpr int Start_Attempts = 5;

// The error of the last try, or none once the process is created.
std::optional<DWORD> Start(const fs::path& program_path, const std::wstring& command_line,
                           const fs::path& working_directory, STARTUPINFOW& start,
                           PROCESS_INFORMATION& started) {
  for (int attempt = 1;; ++attempt) {
    // CreateProcessW may write into the command line it is given.
    std::wstring line = command_line;
    if (CreateProcessW(program_path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       working_directory.c_str(), &start, &started)) {
      return std::nullopt;
    }
    const DWORD error = GetLastError();
    if (attempt == Start_Attempts) return error;
    std::cerr << "harness: CreateProcessW of " << program_path.string() << " failed with error "
              << error << " at try " << attempt << " of " << Start_Attempts
              << "; no process was created, trying again\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(100) * attempt);
  }
}

}  // namespace

Run_Result Run(const Scratch_Directory& directory, const Run_Options& options) {
  Run_Result result;
  const std::string program = Environment("LINECOPY_PROGRAM");
  if (program.empty()) result.start_failure = "LINECOPY_PROGRAM is not set";
  if (const char* missing = Not_On_Windows(options)) {
    result.start_failure = std::string("Windows gives the harness no way to make ") + missing;
  }
  if (!result.start_failure.empty()) {
    ADD_FAILURE() << result.start_failure;
    return result;
  }
  // Absolute against the folder that the tests started in; under wine a
  // path of the Unix side, which wine finds on its drive of the Unix root.
  const fs::path program_path = fs::absolute(Wide(program));
  std::wstring command_line;
  Append_Argument(command_line, program_path.wstring());
  for (const std::string& argument : options.arguments) {
    Append_Argument(command_line, Wide(argument));
  }
  const fs::path working_directory = options.working_directory.value_or(directory.Path());

  Pipe input = Make_Pipe(true);
  Pipe output = Make_Pipe(false);
  Pipe error = Make_Pipe(false);
  Handle given_input;
  Handle given_output;
  switch (options.standard_input) {
    case Standard_Input::Null_Device:
      given_input = Open_For_Program(L"NUL", GENERIC_READ, OPEN_EXISTING);
      break;
    case Standard_Input::Closed:
      break;
    case Standard_Input::Fed:
      given_input = std::move(input.read);
      break;
  }
  const fs::path input_file = working_directory / Input_Name;
  switch (options.standard_output) {
    case Standard_Output::Captured:
      given_output = std::move(output.write);
      break;
    case Standard_Output::Broken_Pipe: {
      Pipe broken = Make_Pipe(false);
      given_output = std::move(broken.write);
      break;
    }
    case Standard_Output::Null_Device:
      given_output = Open_For_Program(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
      break;
    case Standard_Output::Appended_To_Input:
      given_output = Open_For_Program(
          input_file, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_EXISTING);
      break;
    case Standard_Output::Read_Write_On_Input:
      given_output = Open_For_Program(input_file, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
      break;
    case Standard_Output::Onto_Output:
      given_output =
          Open_For_Program(working_directory / Output_Name, GENERIC_WRITE, CREATE_ALWAYS);
      break;
    case Standard_Output::Own_File:
      given_output =
          Open_For_Program(working_directory / Standard_Output_Name, GENERIC_WRITE, CREATE_ALWAYS);
      break;
    case Standard_Output::Closed:
    case Standard_Output::Full_Device:
    case Standard_Output::Terminal_Read_As_Input:
      break;
  }
  // The ends that the program is not given are closed before it starts, so
  // that it does not inherit them.
  input.read.Close();
  output.write.Close();
  if (options.standard_error == Standard_Error::Closed) error.write.Close();
  const bool output_given = options.standard_output != Standard_Output::Closed;
  if (output_given && !given_output) {
    result.start_failure = "cannot open standard output: error " + std::to_string(GetLastError());
    ADD_FAILURE() << result.start_failure;
    return result;
  }

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = given_input.Get();
  start.hStdOutput = given_output.Get();
  start.hStdError = error.write.Get();
  // Under wine, wine's own messages would join the program's standard
  // error, which a case compares byte for byte; the test program may have
  // them on for itself.
  SetEnvironmentVariableW(L"WINEDEBUG", L"-all");
  PROCESS_INFORMATION started{};
  if (const std::optional<DWORD> error =
          Start(program_path, command_line, working_directory, start, started)) {
    result.start_failure = "cannot start " + program_path.string() + ": error " +
                           std::to_string(*error) + " at each of " +
                           std::to_string(Start_Attempts) + " tries";
    ADD_FAILURE() << result.start_failure;
    return result;
  }
  const Handle process(started.hProcess);
  CloseHandle(started.hThread);
  // The program owns its ends now: each pipe reaches its end when the
  // program's end of it closes.
  given_input.Close();
  given_output.Close();
  error.write.Close();

  std::thread input_feeder([&] {
    const std::string& bytes = options.standard_input_bytes;
    for (std::size_t sent = 0;
         options.standard_input == Standard_Input::Fed && sent < bytes.size();) {
      DWORD wrote = 0;
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 65536));
      if (!WriteFile(input.write.Get(), bytes.data() + sent, piece, &wrote, nullptr)) break;
      sent += wrote;
    }
    input.write.Close();
  });
  std::thread output_collector = Collect(output.read.Get(), result.standard_output);
  std::thread error_collector = Collect(error.read.Get(), result.standard_error);

  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.time_limit);
  if (WaitForSingleObject(process.Get(), static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    result.timed_out = true;
  }
  DWORD exit_code = 0;
  if (GetExitCodeProcess(process.Get(), &exit_code) && !result.timed_out) {
    result.exit_status = static_cast<int>(exit_code);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  if (GetProcessMemoryInfo(process.Get(), &memory, sizeof memory)) {
    result.peak_resident_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  input_feeder.join();
  output_collector.join();
  error_collector.join();
  if (options.standard_output == Standard_Output::Own_File) {
    result.standard_output =
        test_support::Read_File(working_directory / Standard_Output_Name).value_or("");
  }
  return result;
}

bool On_Windows() {
  return true;
}

// The privileges that a case may request are Linux's; the rows that request
// one skip on Windows before they get here.
std::optional<std::string> Right_Not_Given(const Run_Options&) {
  return std::nullopt;
}

std::string_view Line_End() {
  return "\r\n";
}

std::optional<std::string> Address_Space_Not_The_Programs() {
  return "Windows starts no process with a limit on its address space";
}

}  // namespace e2e
